#pragma once

#include <cstdint>

namespace kestra {

// A byte quantity as two 32-bit words, so that drives beyond 4 GB are exact.
struct ByteCount {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
};

// The largest ByteCount, where a sum that would pass it stays.
inline constexpr ByteCount largestByteCount{0xFFFFFFFF, 0xFFFFFFFF};

// A value split into three groups of nine digits, the form in which a ByteCount is printed:
// billions is (value div 10^9) mod 10^9 and quintillions value div 10^18, at most 18.
struct SplitDecimal {
    std::uint32_t quintillions = 0;
    std::uint32_t billions = 0;
    std::uint32_t remainder = 0;
};

} // namespace kestra
