#pragma once

#include "report/ByteCount.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestra {

inline constexpr std::uint32_t oneBillion = 1000000000;
inline constexpr std::size_t powerTableSize = 62;

// Adds (b, r) into an already split value; the remainder stays below one thousand million.
constexpr void addSplit(const SplitDecimal& source, SplitDecimal& destination)
{
    destination.billions += source.billions;
    if (destination.remainder >= oneBillion - source.remainder) {
        destination.billions += 1;
        destination.remainder = destination.remainder + source.remainder - oneBillion;
    } else {
        destination.remainder += source.remainder;
    }
}

// Doubling entry by entry keeps even the table's own making free of 64-bit division.
constexpr std::array<SplitDecimal, powerTableSize> makePowerTable()
{
    std::array<SplitDecimal, powerTableSize> table{};
    table[0] = SplitDecimal{0, 1};
    for (std::size_t k = 1; k < powerTableSize; ++k) {
        table[k] = table[k - 1];
        addSplit(table[k - 1], table[k]);
    }
    return table;
}

// Entry k is 2^k split at one thousand million; there is no entry for 2^62 or 2^63.
inline constexpr std::array<SplitDecimal, powerTableSize> powerTable = makePowerTable();

static_assert(powerTable[0].billions == 0 && powerTable[0].remainder == 1);
static_assert(powerTable[29].billions == 0 && powerTable[29].remainder == 536870912);
static_assert(powerTable[30].billions == 1 && powerTable[30].remainder == 73741824);
static_assert(powerTable[32].billions == 4 && powerTable[32].remainder == 294967296);
static_assert(powerTable[61].billions == 2305843009 && powerTable[61].remainder == 213693952);

} // namespace kestra
