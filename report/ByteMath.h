#pragma once

#include "report/ByteCount.h"

#include <cstdint>

namespace kestra {

inline constexpr std::uint32_t compareBelow = 1;
inline constexpr std::uint32_t compareEqual = 2;
inline constexpr std::uint32_t compareAbove = 3;
inline constexpr std::uint32_t addCapped = 1; // add: the sum would have passed largestByteCount

// All arithmetic on ByteCounts, word by word: no 64-bit division or multiplication.
// Sources come before destinations; every operation but compare, ratio and a capped add
// returns 0.
class ByteMath {
public:
    std::uint32_t compare(const ByteCount& first, const ByteCount& second) const;
    std::uint32_t copy(const ByteCount& source, ByteCount& destination) const;
    // A sum that would pass 2^64 - 1 stays there, and the result is addCapped.
    std::uint32_t add(const ByteCount& source, ByteCount& destination) const;
    std::uint32_t multiply(std::uint32_t factor1, std::uint32_t factor2, ByteCount& product) const;
    // Exact for every value, 2^64 - 1 included.
    std::uint32_t toSplitDecimal(const ByteCount& value, SplitDecimal& result) const;
    // first / second from the 32 most significant bits; callers pass first >= second.
    double ratio(const ByteCount& first, const ByteCount& second) const;
};

} // namespace kestra
