/*
 * Splits a native 64-bit number into the 32-bit halves of a ByteCount, joins them again, and makes
 * runs of spaces.
 */
#pragma once

#include "report/ByteCount.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestra::testing {

inline ByteCount fromNative(std::uint64_t value)
{
    // The narrowing cast keeps the low 32 bits: 0x100000002 becomes high 1 and low 2.
    return ByteCount{static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value)};
}

inline std::uint64_t toNative(const ByteCount& value)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(value.high) << 32) | value.low;
}

inline std::string blanks(std::size_t count)
{
    return std::string(count, ' ');
}

} // namespace kestra::testing
