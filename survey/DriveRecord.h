#pragma once

#include "report/ByteCount.h"

#include <cstddef>
#include <cstdint>

namespace kestra {

inline constexpr std::size_t textFieldSize = 255; // 254 characters and the NUL

// Why a drive is not valid, as far as the survey could tell: noAnswer for every failure the
// system gives no more reason for.
enum class NotReady : std::uint8_t {
    noAnswer,
    timedOut,     // its query passed the bound
    stillWaiting, // an earlier query of the same mount has not ended
    gone,         // its mount went away, or was replaced, since the table was read
    tooLarge,     // a figure past what a byte count holds
};

// One drive letter's record, rewritten by every survey and every totals pass.
struct DriveRecord {
    char maxTotalLetter = 0;
    char maxFreeLetter = 0;
    std::uint32_t valid = 0;
    char attachType = 0; // 'L', 'R', ' ', or 0 before the first probe
    std::uint8_t removable = 1;
    std::uint32_t isCD = 0;
    ByteCount totalBytes;
    ByteCount freeBytes;
    char letter = 0;
    char fsName[textFieldSize] = {};
    char labelLine[textFieldSize] = {};
    std::uint32_t sectorsPerUnit = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t unitsAvailable = 0;
    std::uint32_t unitsTotal = 0;
    // The file system's own byte counts, where the allocation answer gives them (exactKnown
    // 1); the totals take them in place of the product of the four figures.
    std::uint32_t exactKnown = 0;
    ByteCount exactTotal;
    ByteCount exactFree;
    NotReady notReady = NotReady::noAnswer; // read only while valid is 0
    DriveRecord* next = nullptr;
};

} // namespace kestra
