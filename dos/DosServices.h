#pragma once

#include "report/ByteCount.h"
#include "survey/DriveRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestra {

// The registers as an interrupt 21h service leaves them. A set carry flag means the call
// failed, and ax then holds the DOS error code.
struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    bool carry = false;
};

inline constexpr std::uint8_t criticalErrorInterrupt = 0x24;
inline constexpr std::uint8_t criticalErrorIgnore = 0;      // action code of the handler's answer
inline constexpr std::uint16_t volumeLabelAttribute = 0x08; // CX of find first
inline constexpr std::uint16_t remoteDeviceBit = 0x1000;    // DX of 4409h
inline constexpr std::uint8_t fat32MediaCategory = 0x48;    // CH of 440Dh, tried first
inline constexpr std::uint8_t diskMediaCategory = 0x08;     // CH of 440Dh, the fallback
inline constexpr std::uint8_t diskDeviceType = 4;           // BL of 5F02h
inline constexpr std::uint16_t invalidDriveAnswer = 0xFFFF; // AX of 36h

// DOS error codes the probe tells apart or the services give.
inline constexpr std::uint16_t errorInvalidFunction = 1;
inline constexpr std::uint16_t errorPathNotFound = 3;
inline constexpr std::uint16_t errorInvalidDrive = 15;
inline constexpr std::uint16_t errorNotReady = 21;
inline constexpr std::uint16_t errorNoMoreFiles = 18;
inline constexpr std::uint16_t errorBadLength = 24;

// The handler of interrupt 24h: given AX (flags and drive) and DI (error code) as DOS passes
// them, it returns the action code.
using CriticalErrorHandler = std::uint8_t (*)(std::uint16_t ax, std::uint16_t di);

// The buffers are DOS's own layouts, byte for byte, multi-byte fields little-endian; each
// names the offsets of its fields.

// The find block of 4Eh, filled through the disk transfer area.
struct FindBuffer {
    static constexpr std::size_t size = 43;
    static constexpr std::size_t attribute = 21; // 8-bit
    static constexpr std::size_t time = 22;      // 16-bit
    static constexpr std::size_t date = 24;      // 16-bit
    static constexpr std::size_t fileSize = 26;  // 32-bit
    static constexpr std::size_t name = 30;      // 13 characters, NUL-terminated
    static constexpr std::size_t nameSize = 13;
    unsigned char bytes[size];
};

// The reply of 440Dh, CL = 66h.
struct MediaIdReply {
    static constexpr std::size_t size = 25;
    static constexpr std::size_t infoLevel = 0;    // 16-bit, 0
    static constexpr std::size_t serialNumber = 2; // 32-bit
    static constexpr std::size_t volumeLabel = 6;  // 11 characters, blank-padded, not terminated
    static constexpr std::size_t labelSize = 11;
    static constexpr std::size_t fileSystemType = 17; // 8 characters, blank-padded, not terminated
    static constexpr std::size_t typeSize = 8;
    unsigned char bytes[size];
};

// The reply of 7303h.
struct FreeSpaceReply {
    static constexpr std::size_t size = 44;
    static constexpr std::size_t structureSize = 0;     // 16-bit, 44 on the way in
    static constexpr std::size_t version = 2;           // 16-bit, 0 on the way in
    static constexpr std::size_t sectorsPerCluster = 4; // 32-bit each from here
    static constexpr std::size_t bytesPerSector = 8;
    static constexpr std::size_t availableClusters = 12;
    static constexpr std::size_t totalClusters = 16;
    static constexpr std::size_t availableSectors = 20;
    static constexpr std::size_t totalSectors = 24;
    static constexpr std::size_t availableUnits = 28;
    static constexpr std::size_t totalUnits = 32;
    static constexpr std::size_t reserved = 36; // 8 bytes
    // Our addition past DOS's 44 bytes, given when the reply length leaves room for it: the
    // file system's capacity and free space in bytes, exact where the 32-bit cluster figures
    // cannot be. bytesGiven (32-bit) is 1 when the two 64-bit counts are given.
    static constexpr std::size_t bytesGiven = 44;
    static constexpr std::size_t totalBytes = 48;
    static constexpr std::size_t availableBytes = 56;
    static constexpr std::size_t extendedSize = 64;
    unsigned char bytes[extendedSize];
};

// The local device name and the network name of a redirection-list entry.
inline constexpr std::size_t redirectionNameSize = 128;
using RedirectionName = char[redirectionNameSize];

inline std::uint16_t getWord(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t getDword(const unsigned char* at)
{
    return getWord(at) | static_cast<std::uint32_t>(getWord(at + 2)) << 16;
}

// A 64-bit field as its two 32-bit halves, the low one first.
inline ByteCount getQword(const unsigned char* at)
{
    return ByteCount{getDword(at + 4), getDword(at)};
}

inline void putWord(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

inline void putDword(unsigned char* at, std::uint32_t value)
{
    putWord(at, static_cast<std::uint16_t>(value));
    putWord(at + 2, static_cast<std::uint16_t>(value >> 16));
}

// The interrupt 21h services of the text edition's drive probe. Drive numbers are DOS's:
// 1 for A:, 3 for C:.
class DosServices {
public:
    virtual ~DosServices() = default;

    // 25h: interrupt vector AL := DS:DX.
    virtual void setInterruptVector(std::uint8_t interrupt, CriticalErrorHandler handler) = 0;
    // 4409h, BL = drive: DX bit 12 set for a redirected drive; carry: no such drive.
    virtual Registers ioctlIsRemote(std::uint8_t driveNumber) = 0;
    // 1Ah: DS:DX becomes the disk transfer area that find first fills.
    virtual void setDiskTransferAddress(FindBuffer& transferArea) = 0;
    // 4Eh: DS:DX = pattern, CX = attributes; carry clear: the transfer area holds the match.
    virtual Registers findFirst(const char* pattern, std::uint16_t attributes) = 0;
    // 440Dh, CL = 66h: BX = drive, CH = category, DS:DX = reply with its information level.
    virtual Registers ioctlGetMediaId(std::uint8_t driveNumber, std::uint8_t category, MediaIdReply& reply) = 0;
    // 5F02h: BX = entry index; DS:SI and ES:DI receive the names, BL the device type;
    // carry with error 18 ends the list.
    virtual Registers getRedirectionEntry(std::uint16_t index, RedirectionName& localDeviceName,
                                          RedirectionName& networkName) = 0;
    // 4408h, BL = drive: AX 0 removable, 1 fixed.
    virtual Registers ioctlIsRemovable(std::uint8_t driveNumber) = 0;
    // 7303h: DS:DX = root path ("C:\"), ES:DI = reply, CX = its length (44, or extendedSize
    // for the byte counts too).
    virtual Registers getExtendedFreeSpace(const char* rootPath, FreeSpaceReply& reply, std::uint16_t replyLength) = 0;
    // 36h, DL = drive: AX sectors per cluster (FFFFh: invalid drive), BX available
    // clusters, CX bytes per sector, DX total clusters.
    virtual Registers getDiskFreeSpace(std::uint8_t driveNumber) = 0;
    // Ours, beyond DOS: a survey begins here, before its first call. The system looks at its
    // drives once for every call of the survey that follows, so each call of it answers from
    // the same view of the machine.
    virtual void startSurvey() = 0;
    // Ours: why the survey that the last startSurvey began could see no drive at all, as a
    // sentence for the user; empty when nothing stopped it.
    virtual std::string surveyFailure() const = 0;

    // Ours, beyond DOS, whose error codes cannot tell it: why the drive's free space query
    // failed in this survey.
    virtual NotReady whyNotReady(std::uint8_t driveNumber) = 0;
};

} // namespace kestra
