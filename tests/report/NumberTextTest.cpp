/*
 * Runs tables of inputs through unit choice, count formatting and digit grouping, and compares the
 * unit letter, the text and the returned size. Cases hold plain 64-bit numbers, which fromNative
 * converts just before a call. One limit ties the tables together: a unit is coarse enough when
 * the figure has at most ten digits, because with three commas that fills a field of thirteen
 * characters. Rows sit on both sides of that limit, and the last test holds the grouping to its
 * buffer.
 */
#include "report/NumberText.h"

#include "tests/support/ByteCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kestra {
namespace {

const ByteMath math;

using testing::blanks;
using testing::fromNative;

// A before of 0 means that no unit has been chosen yet; after is the letter expected once the
// total has been seen.
struct UnitCase {
    std::uint64_t grandTotal;
    char before;
    char after;
};

// chooseUnit reads the letter it is given and may overwrite it. A total moves to the next unit
// once it needs eleven digits: 9,999,999,999 stays in B, 10,000,000,000 goes to K. A letter
// already set is a lower bound, so 1000 under M stays in M.
TEST(ChooseUnit, FollowsTheLargestFigureButNeverGetsFiner)
{
    const UnitCase cases[] = {
        {0, 0, 'B'},
        {9999999999ULL, 0, 'B'},
        {10000000000ULL, 0, 'K'},
        {9999999999999ULL, 0, 'K'},
        {10000000000000ULL, 0, 'M'},
        {1000, 'M', 'M'},
        {10000000000000ULL, 'K', 'M'},
        {1000, 'K', 'K'},           // a later, smaller report still in thousands
        {10000000000ULL, 'B', 'K'}, // the letter written back by the last report
        {1000, 'B', 'B'},
        {9999999999999999ULL, 0, 'M'},
        {10000000000000000ULL, 0, 'G'}, // 10^16: eleven digits in millions
        {9999999999999999999ULL, 0, 'G'},
        {10000000000000000000ULL, 0, 'T'},
        {0xFFFFFFFFFFFFFFFFULL, 0, 'T'},
        {10000000000000000ULL, 'K', 'G'},
        {10000000000000000000ULL, 'M', 'T'},
        {1000, 'G', 'G'},
        {1000, 'T', 'T'},
        {10000000000000ULL, 'G', 'G'},
    };
    for (const auto& c : cases) {
        char unit = c.before;
        chooseUnit(unit, fromNative(c.grandTotal), math);
        EXPECT_EQ(unit, c.after) << c.grandTotal << " from '" << (c.before ? c.before : '0') << "'";
    }
}

// zeroFix decides how a figure below one unit looks: 999 in K is a lone 0 with it and thirteen
// blanks without. In bytes a zero count shows 0 either way.
struct FieldCase {
    std::uint64_t value;
    char unit;
    bool zeroFix;
    std::string expected;
    bool widened = false; // more than ten digits in the unit: the field widens instead of dropping any
};

// The division cuts and does not round, so 1999 in K gives 1. A figure of eleven digits, such as
// 12345678901 in B, needs fourteen characters with its commas and widens the field.
TEST(FormatCount, GivesThirteenCharacterGroupedFields)
{
    const FieldCase cases[] = {
        {123456789, 'B', false, "  123,456,789"},
        {1234567890, 'B', false, "1,234,567,890"},
        {0, 'B', false, blanks(12) + "0"},
        {0, 'B', true, blanks(12) + "0"},
        {999, 'K', true, blanks(12) + "0"},
        {999, 'K', false, blanks(13)},
        {999999, 'M', true, blanks(12) + "0"},
        {999999, 'M', false, blanks(13)},
        {1999, 'K', false, blanks(12) + "1"},
        {1000, 'B', false, "        1,000"},
        {9999999999999ULL, 'K', false, "9,999,999,999"},
        {9999999999999999ULL, 'M', false, "9,999,999,999"},
        {61440000000ULL, 'K', true, "   61,440,000"},
        {4294967296ULL, 'M', true, "        4,294"},
        {20000000000000ULL, 'B', true, "20,000,000,000,000", true}, // a big removable drive, small total
        {12345678901ULL, 'B', false, "12,345,678,901", true},
        {123456789012ULL, 'B', false, "123,456,789,012", true}, // digit counts of whole groups
        {123456789012345ULL, 'B', false, "123,456,789,012,345", true},
        {123456789012345678ULL, 'B', false, "123,456,789,012,345,678", true},
        {999999999999999999ULL, 'K', false, "999,999,999,999,999", true},
        {10000000000000000ULL, 'M', false, "10,000,000,000", true}, // a total of 10^16 bytes
        {4294967295999999999ULL, 'B', false, "4,294,967,295,999,999,999", true},
        {4294967295999999999ULL, 'K', false, "4,294,967,295,999,999", true},
        {10000000000000000ULL, 'G', false, "   10,000,000"},
        {9999999999999999999ULL, 'G', false, "9,999,999,999"},
        {999999999, 'G', true, blanks(12) + "0"},
        {999999999, 'G', false, blanks(13)},
        {4611686018427387904ULL, 'G', false, "4,611,686,018"}, // 2^62
        {9223372036854775808ULL, 'T', false, "    9,223,372"}, // 2^63
        {0xFFFFFFFFFFFFFFFFULL, 'T', false, "   18,446,744"},
        {999999999999ULL, 'T', true, blanks(12) + "0"},
        {1999999999999ULL, 'T', false, blanks(12) + "1"},
        {0xFFFFFFFFFFFFFFFFULL, 'G', false, "18,446,744,073", true},
        {0xFFFFFFFFFFFFFFFFULL, 'M', false, "18,446,744,073,709", true},
        {0xFFFFFFFFFFFFFFFFULL, 'B', false, "18,446,744,073,709,551,615", true},
        {4611686018427387904ULL, 'K', false, "4,611,686,018,427,387", true}, // the bits of 2^62 count
    };
    for (const auto& c : cases) {
        char work[rawFigureSize];
        char field[fieldBufferSize];
        formatCount(fromNative(c.value), c.zeroFix, c.unit, work, field, math);
        EXPECT_EQ(std::string(field), c.expected) << c.value << " in " << c.unit;
        EXPECT_EQ(std::strlen(field) > 13, c.widened) << c.value << " in " << c.unit;
    }
}

// count is the expected return value: the length of the field plus its terminator, so 14 for
// thirteen characters, or 0 for the row whose text is left as it was.
struct GroupCase {
    std::string text;
    std::string expected;
    std::uint32_t count;
};

// The text is regrouped in place, and only its last run of digits counts: in "12 456" the 12 is
// dropped and 456 is aligned right.
TEST(GroupDigits, PutsCommasAndAlignsTheField)
{
    const GroupCase cases[] = {
        {blanks(13), blanks(13), 14},
        {blanks(16), blanks(13), 14},
        {"1234", "        1,234", 14},
        {"123", "          123", 14},
        {"", blanks(13), 14},
        {blanks(10) + "1234567890", "1,234,567,890", 14},
        {"12 456", "          456", 14},       // the walk ends at the first blank after a digit
        {"1234 ", "       1,234 ", 14},        // a trailing non-digit stays in place
        {"12345678901", "12,345,678,901", 15}, // widened, never cut
        {"123456789012", "123,456,789,012", 16},
        {"123456789012345", "123,456,789,012,345", 20},
        {"123456789012345678", "123,456,789,012,345,678", 24},
        {std::string(36, '1'), std::string(36, '1'), 0},
    };
    for (const auto& c : cases) {
        char text[64] = {};
        // The extra byte copies the terminator; the 64-byte array leaves room for the commas and
        // blanks added in place.
        std::memcpy(text, c.text.c_str(), c.text.size() + 1);
        EXPECT_EQ(groupDigits(text), c.count) << '"' << c.text << '"';
        EXPECT_EQ(std::string(text), c.expected) << '"' << c.text << '"';
    }
}

TEST(GroupDigits, NeverWritesMoreThanAFieldBuffer)
{
    char text[64];
    // Gives the bytes behind the terminator a known value, so that the comparison with before
    // shows a write past the field buffer.
    std::memset(text, 'x', sizeof text);
    std::memset(text, '7', 35);
    text[35] = '\0';
    char before[64];
    std::memcpy(before, text, sizeof text);
    EXPECT_EQ(groupDigits(text), fieldBufferSize);
    EXPECT_EQ(std::strlen(text), fieldBufferSize - 1);
    // The last eight characters must still be whole groups, so the low digits keep their commas at
    // this length.
    EXPECT_EQ(std::string(text).substr(fieldBufferSize - 1 - 8), ",777,777");
    EXPECT_EQ(std::memcmp(text + fieldBufferSize, before + fieldBufferSize, sizeof text - fieldBufferSize), 0);
}

} // namespace
} // namespace kestra
