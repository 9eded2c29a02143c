#pragma once

#include "report/ByteCount.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestra {

inline constexpr std::uint32_t oneBillion = 1000000000;
inline constexpr std::size_t powerTableSize = 64;

// Adds one nine-digit group into another; the carry out of it is returned.
constexpr std::uint32_t addGroup(std::uint32_t source, std::uint32_t& destination, std::uint32_t carry)
{
    // Both below one thousand million and a carry of 0 or 1: the sum stays below 2^31.
    destination += source + carry;
    if (destination >= oneBillion) {
        destination -= oneBillion;
        return 1;
    }
    return 0;
}

// Adds a split value into another; every group stays below one thousand million.
constexpr void addSplit(const SplitDecimal& source, SplitDecimal& destination)
{
    const std::uint32_t carry = addGroup(source.remainder, destination.remainder, 0);
    destination.quintillions += source.quintillions + addGroup(source.billions, destination.billions, carry);
}

// Doubling entry by entry keeps even the table's own making free of 64-bit division.
constexpr std::array<SplitDecimal, powerTableSize> makePowerTable()
{
    std::array<SplitDecimal, powerTableSize> table{};
    table[0] = SplitDecimal{0, 0, 1};
    for (std::size_t k = 1; k < powerTableSize; ++k) {
        table[k] = table[k - 1];
        addSplit(table[k - 1], table[k]);
    }
    return table;
}

// Entry k is 2^k split into groups of nine digits, for every bit of a ByteCount.
inline constexpr std::array<SplitDecimal, powerTableSize> powerTable = makePowerTable();

static_assert(powerTable[0].billions == 0 && powerTable[0].remainder == 1);
static_assert(powerTable[29].billions == 0 && powerTable[29].remainder == 536870912);
static_assert(powerTable[30].billions == 1 && powerTable[30].remainder == 73741824);
static_assert(powerTable[32].billions == 4 && powerTable[32].remainder == 294967296);
static_assert(powerTable[61].quintillions == 2 && powerTable[61].billions == 305843009
              && powerTable[61].remainder == 213693952);
static_assert(powerTable[63].quintillions == 9 && powerTable[63].billions == 223372036
              && powerTable[63].remainder == 854775808);

} // namespace kestra
