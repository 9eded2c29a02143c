/*
 * Does unsigned 64-bit arithmetic on pairs of 32-bit words. Multiplication and the split into
 * decimal groups both walk the bits of an operand and add up one term for each set bit, through
 * add and addSplit. Only ratio leaves integers, and it gives a double.
 */
#include "report/ByteMath.h"

#include "report/PowerTable.h"

#include <bit>
#include <limits>

namespace kestra {

namespace {

constexpr double twoTo32 = 4294967296.0;

double asDouble(const ByteCount& value)
{
    return static_cast<double>(value.high) * twoTo32 + static_cast<double>(value.low);
}

// The upper word of value shifted left by n (0..31) bits as a 64-bit value.
std::uint32_t upperWord(const ByteCount& value, int n)
{
    // Without this case the low word would be shifted by 32, which is undefined for a 32-bit type.
    if (n == 0) {
        return value.high;
    }
    return (value.high << n) | (value.low >> (32 - n));
}

} // namespace

std::uint32_t ByteMath::compare(const ByteCount& first, const ByteCount& second) const
{
    if (first.high != second.high) {
        return first.high < second.high ? compareBelow : compareAbove;
    }
    if (first.low != second.low) {
        return first.low < second.low ? compareBelow : compareAbove;
    }
    return compareEqual;
}

std::uint32_t ByteMath::copy(const ByteCount& source, ByteCount& destination) const
{
    destination = source;
    return 0;
}

std::uint32_t ByteMath::add(const ByteCount& source, ByteCount& destination) const
{
    // ~low is the room left in the low word: adding 1 to 0xFFFFFFFF finds room 0, so it carries.
    const std::uint32_t carry = source.low > ~destination.low ? 1 : 0;
    // A wrapped sum would be smaller than either part: a total below one of its drives.
    if (source.high > ~destination.high || (carry != 0 && source.high == ~destination.high)) {
        destination = largestByteCount;
        return addCapped;
    }
    destination.low += source.low;
    destination.high += source.high + carry;
    return 0;
}

std::uint32_t ByteMath::multiply(std::uint32_t factor1, std::uint32_t factor2, ByteCount& product) const
{
    ByteCount shifted{0, factor1};
    ByteCount sum;
    // Shift and add: 3 * 5 adds 3 for bit 0 and 12 for bit 2. The product of two 32-bit factors
    // stays below 2^64, so add never caps here.
    for (int bit = 0; bit < 32; ++bit) {
        if ((factor2 >> bit) & 1U) {
            add(shifted, sum);
        }
        // The high word takes bit 31 of the low word before the shift below drops it.
        shifted.high = (shifted.high << 1) | (shifted.low >> 31);
        shifted.low <<= 1;
    }
    product = sum;
    return 0;
}

std::uint32_t ByteMath::toSplitDecimal(const ByteCount& value, SplitDecimal& result) const
{
    result = SplitDecimal{};
    for (std::size_t k = 0; k < 32; ++k) {
        if ((value.low >> k) & 1U) {
            addSplit(powerTable[k], result);
        }
    }
    for (std::size_t k = 0; k < 32; ++k) {
        if ((value.high >> k) & 1U) {
            // Bit k of the high word weighs 2^(32 + k), hence the second half of the table.
            addSplit(powerTable[32 + k], result);
        }
    }
    return 0;
}

double ByteMath::ratio(const ByteCount& first, const ByteCount& second) const
{
    if (second.high == 0 && second.low == 0) {
        return std::numeric_limits<double>::infinity();
    }
    if (first.high != 0) {
        // Both operands are shifted by the same n, which leaves the quotient unchanged: high words
        // 4 and 2 give n = 29 and 2^31 / 2^30 = 2. With first >= second, no set bit of second is
        // lost.
        const int n = std::countl_zero(first.high);
        const std::uint32_t divisor = upperWord(second, n);
        if (divisor != 0) {
            return static_cast<double>(upperWord(first, n)) / static_cast<double>(divisor);
        }
    } else if (second.high == 0) {
        return static_cast<double>(first.low) / static_cast<double>(second.low);
    }
    // A divisor too small for 32 significant bits, or one larger than a first operand
    // below 2^32: the quotient of the whole values.
    return asDouble(first) / asDouble(second);
}

} // namespace kestra
