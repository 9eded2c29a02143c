/*
 * Exercises arithmetic on 64-bit byte counts held as two 32-bit words: comparing, capped adding,
 * copying, multiplying, splitting into decimal groups and dividing. Tables of cases sit on the
 * edges where a carry, a cap or a shift changes the outcome, and a randomized test then compares
 * the exact operations with native 64-bit integers. fromNative and toNative convert between the
 * two forms. Results come back through reference arguments, while the return value of add tells
 * whether the sum was capped.
 */
#include "report/ByteMath.h"
#include "report/PowerTable.h"
#include "tests/support/ByteCounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace kestra {
namespace {

constexpr std::uint32_t allOnes = 0xFFFFFFFFU;

using testing::fromNative;
using testing::toNative;

// Shared by the tests below; as it is const, they can call only its const methods.
const ByteMath math;

// The table must agree with plain division for each exponent. For k = 40 the power 1099511627776
// splits into 0 quintillions, 1099 billions and a remainder of 511627776.
TEST(PowerTable, EveryEntryIsTheSplitPowerOfTwo)
{
    for (std::size_t k = 0; k < powerTableSize; ++k) {
        // The one is widened before the shift, as an int could not hold the higher powers; k has
        // to stay below 64.
        const std::uint64_t power = std::uint64_t{1} << k;
        EXPECT_EQ(powerTable[k].quintillions, power / oneBillion / oneBillion) << "k=" << k;
        EXPECT_EQ(powerTable[k].billions, power / oneBillion % oneBillion) << "k=" << k;
        EXPECT_EQ(powerTable[k].remainder, power % oneBillion) << "k=" << k;
    }
}

struct CompareCase {
    ByteCount first;
    ByteCount second;
    std::uint32_t expected;
};

TEST(ByteMathCompare, DecidesByHighWordThenLowWord)
{
    // The pairs with differing high words have low words ordered the other way, so a comparison
    // that looked at the low words first would fail: {1, 0} is 2^32 and lies above {0, allOnes},
    // which is 2^32 - 1.
    const CompareCase cases[] = {
        {{0, 5}, {0, 7}, compareBelow},       {{1, 0}, {0, allOnes}, compareAbove},
        {{3, 9}, {3, 9}, compareEqual},       {{0, 0}, {0, 0}, compareEqual},
        {{0, allOnes}, {1, 0}, compareBelow}, {{allOnes, 0}, {2, allOnes}, compareAbove},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(math.compare(c.first, c.second), c.expected)
            << c.first.high << ":" << c.first.low << " vs " << c.second.high << ":" << c.second.low;
    }
}

struct AddCase {
    ByteCount source;
    ByteCount destination;
    ByteCount expected;
    // Zero means the sum fitted. A sum that is exactly the largest count also reports zero, so the
    // value alone does not tell a capped result.
    std::uint32_t status = 0;
};

TEST(ByteMathAdd, CarriesIntoTheHighWordAndStopsAtTheLargestCount)
{
    const AddCase cases[] = {
        {{0, 1}, {0, allOnes}, {1, 0}},
        {{0, allOnes}, {0, allOnes}, {1, allOnes - 1}},
        {{0, 0}, {7, 8}, {7, 8}},
        {{2, 3}, {4, 5}, {6, 8}},
        {{0, 1}, {allOnes, allOnes - 1}, {allOnes, allOnes}},
        {{0, 1}, {allOnes, allOnes}, {allOnes, allOnes}, addCapped}, // by the carry out of the low word
        {{1, 0}, {allOnes, 0}, {allOnes, allOnes}, addCapped},       // by the high words alone
        {{0, allOnes}, {allOnes, 1}, {allOnes, allOnes}, addCapped}, // by the carry into a full high word
        {{0, allOnes}, {allOnes - 1, 1}, {allOnes, 0}},
        {{0x80000000U, 0}, {0x80000000U, 0}, {allOnes, allOnes}, addCapped},
        // Low words that add up to exactly 2^32 - 1 carry nothing.
        {{0, 0x80000000U}, {0, 0x7FFFFFFFU}, {0, allOnes}},
        {{5, allOnes - 1}, {1, 1}, {6, allOnes}},
    };
    for (const auto& c : cases) {
        // A copy, because add reads its second operand from the destination and writes the sum
        // over it.
        ByteCount destination = c.destination;
        EXPECT_EQ(math.add(c.source, destination), c.status);
        EXPECT_EQ(destination.high, c.expected.high);
        EXPECT_EQ(destination.low, c.expected.low);
    }
}

TEST(ByteMathCopy, CopiesBothWords)
{
    ByteCount destination{1, 2};
    EXPECT_EQ(math.copy(ByteCount{3, 4}, destination), 0U);
    EXPECT_EQ(destination.high, 3U);
    EXPECT_EQ(destination.low, 4U);
}

struct MultiplyCase {
    std::uint32_t factor1;
    std::uint32_t factor2;
    ByteCount expected;
};

TEST(ByteMathMultiply, IsExactForEveryPairOfWords)
{
    const MultiplyCase cases[] = {
        {allOnes, allOnes, {allOnes - 1, 1}}, {12345, 0, {0, 0}},       {0, 12345, {0, 0}},
        {30000000, 2048, {14, 1310457856}}, // 61 440 000 000
        {1, allOnes, {0, allOnes}},           {0x80000000U, 2, {1, 0}},
    };
    for (const auto& c : cases) {
        // Starts with values that are not zero, so a word left unwritten shows up, above all where
        // a factor is 0.
        ByteCount product{9, 9};
        EXPECT_EQ(math.multiply(c.factor1, c.factor2, product), 0U);
        EXPECT_EQ(product.high, c.expected.high) << c.factor1 << " * " << c.factor2;
        EXPECT_EQ(product.low, c.expected.low) << c.factor1 << " * " << c.factor2;
    }
}

// The value equals quintillions * 10^18 + billions * 10^9 + remainder, with the last two below
// 10^9. So 61440000000 is 0, 61 and 440000000.
struct SplitCase {
    std::uint64_t value;
    std::uint32_t quintillions;
    std::uint32_t billions;
    std::uint32_t remainder;
};

TEST(ByteMathToSplitDecimal, SplitsIntoGroupsOfNineDigits)
{
    const SplitCase cases[] = {
        {0, 0, 0, 0},
        {999999999, 0, 0, 999999999},
        {1000000000, 0, 1, 0},
        {3000000000, 0, 3, 0},
        {4294967296, 0, 4, 294967296},
        {61440000000, 0, 61, 440000000},
        {9999999999999ULL, 0, 9999, 999999999},
        {999999999999999999ULL, 0, 999999999, 999999999},
        {1000000000000000000ULL, 1, 0, 0},
        {4294967295999999999ULL, 4, 294967295, 999999999},
        {4294967296000000000ULL, 4, 294967296, 0}, // the first the 32-bit billions could not hold
        {std::uint64_t{1} << 62, 4, 611686018, 427387904},
        {std::uint64_t{1} << 63, 9, 223372036, 854775808},
        {9999999999999999999ULL, 9, 999999999, 999999999},
        {0xFFFFFFFFFFFFFFFFULL, 18, 446744073, 709551615},
    };
    for (const auto& c : cases) {
        SplitDecimal result{5, 5, 5};
        EXPECT_EQ(math.toSplitDecimal(fromNative(c.value), result), 0U);
        EXPECT_EQ(result.quintillions, c.quintillions) << c.value;
        EXPECT_EQ(result.billions, c.billions) << c.value;
        EXPECT_EQ(result.remainder, c.remainder) << c.value;
    }
}

TEST(ByteMathToSplitDecimal, MultiplesOfOneThousandMillionLeaveNoRemainder)
{
    // Runs through 1, 4, 13, 40 and so on. The bound is the largest multiplier whose product with
    // oneBillion still fits in 64 bits, so the input itself never wraps.
    for (std::uint64_t billions = 1; billions <= 0xFFFFFFFFFFFFFFFFULL / oneBillion; billions = billions * 3 + 1) {
        SplitDecimal result;
        math.toSplitDecimal(fromNative(billions * oneBillion), result);
        // Widened first: 18 quintillions times 10^9 would not fit in 32 bits.
        EXPECT_EQ(std::uint64_t{result.quintillions} * oneBillion + result.billions, billions);
        EXPECT_EQ(result.remainder, 0U);
    }
}

// Native 64-bit arithmetic is the oracle; the values are spread over every magnitude.
TEST(ByteMathRandomized, AgreesWithNativeArithmetic)
{
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20240611);
    // Picks a bit width from 0 to 64 first, then a value of at most that width; plain 64-bit draws
    // would hardly ever give small numbers. Width 64 has its own branch because shifting a 64-bit
    // value by 64 is undefined.
    auto anyMagnitude = [&random] {
        const int bits = static_cast<int>(random() % 65);
        return bits == 64 ? random() : random() & ((std::uint64_t{1} << bits) - 1);
    };
    constexpr std::uint64_t largest = 0xFFFFFFFFFFFFFFFFULL;
    for (int round = 0; round < 20000; ++round) {
        const std::uint64_t a = anyMagnitude();
        const std::uint64_t b = anyMagnitude();

        ByteCount sum = fromNative(b);
        // Tests for overflow without causing it: a + b would wrap, whereas largest - b cannot.
        const bool passes = a > largest - b;
        ASSERT_EQ(math.add(fromNative(a), sum), passes ? addCapped : 0U) << a << " + " << b;
        ASSERT_EQ(toNative(sum), passes ? largest : a + b) << a << " + " << b;

        const auto expectedOrder = a < b ? compareBelow : (a == b ? compareEqual : compareAbove);
        ASSERT_EQ(math.compare(fromNative(a), fromNative(b)), expectedOrder) << a << " ? " << b;

        // The low word of a and the high word of b. The second is 0 whenever b is below 2^32, so
        // products with zero come up often.
        const auto f1 = static_cast<std::uint32_t>(a);
        const auto f2 = static_cast<std::uint32_t>(b >> 32);
        ByteCount product;
        math.multiply(f1, f2, product);
        ASSERT_EQ(toNative(product), std::uint64_t{f1} * f2) << f1 << " * " << f2;

        SplitDecimal split;
        math.toSplitDecimal(fromNative(a), split);
        ASSERT_EQ(split.quintillions, a / oneBillion / oneBillion) << a;
        ASSERT_EQ(split.billions, a / oneBillion % oneBillion) << a;
        ASSERT_EQ(split.remainder, a % oneBillion) << a;
    }
}

struct RatioCase {
    std::uint64_t first;
    std::uint64_t second;
    double expected;
};

TEST(ByteMathRatio, DividesTheMostSignificantWords)
{
    // The last case tells the method apart from a division of the whole values: that would round
    // to 2.0, while the upper words give about 2.00000000047, far outside the few units in the
    // last place that EXPECT_DOUBLE_EQ allows.
    const RatioCase cases[] = {
        {100, 25, 4.0},
        {std::uint64_t{1} << 33, std::uint64_t{1} << 32, 2.0},
        {std::uint64_t{1} << 32, 1000, 4294967.296},
        {61440000000ULL, 15360000000ULL, 4.0},
        // Upper words after the shift: first 0xFFFFFFFF, second 0x7FFFFFFF (low bits dropped).
        {0xFFFFFFFFFFFFFFFFULL, 0x7FFFFFFFFFFFFFFFULL, 4294967295.0 / 2147483647.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(math.ratio(fromNative(c.first), fromNative(c.second)), c.expected)
            << c.first << " / " << c.second;
    }
}

TEST(ByteMathRatio, SmallDivisorUsesTheWholeValues)
{
    // 2^33 shifts by 30 bits: 1000 leaves an upper word of 0.
    EXPECT_DOUBLE_EQ(math.ratio(fromNative(std::uint64_t{1} << 33), fromNative(1000)), 8589934.592);
    // The widest quotient with a divisor of 1; as a power of two, 2^63 is exact in a double.
    EXPECT_DOUBLE_EQ(math.ratio(fromNative(std::uint64_t{1} << 63), fromNative(1)), 9223372036854775808.0);
    // A divisor larger than a first operand below 2^32.
    EXPECT_DOUBLE_EQ(math.ratio(fromNative(1U << 31), fromNative(std::uint64_t{1} << 33)), 0.25);
}

// Covers a first operand above 2^32, one below it, and zero. Plain floating-point 0 / 0 would give
// NaN, which compares equal to nothing, so the last check holds only if a zero divisor yields
// infinity whatever is divided.
TEST(ByteMathRatio, ZeroDivisorGivesInfinity)
{
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(math.ratio(fromNative(std::uint64_t{1} << 40), fromNative(0)), infinity);
    EXPECT_EQ(math.ratio(fromNative(100), fromNative(0)), infinity);
    EXPECT_EQ(math.ratio(fromNative(0), fromNative(0)), infinity);
}

} // namespace
} // namespace kestra
