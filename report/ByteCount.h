#pragma once

#include <cstdint>

namespace kestra {

// A byte quantity as two 32-bit words, so that drives beyond 4 GB are exact.
struct ByteCount {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
};

// A value split at one thousand million, the form in which a ByteCount is printed.
struct SplitDecimal {
    std::uint32_t billions = 0;
    std::uint32_t remainder = 0;
};

} // namespace kestra
