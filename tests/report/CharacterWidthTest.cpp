#include "report/CharacterWidth.h"
#include "tests/support/CharacterSet.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <sstream>

namespace kestra {
namespace {

// Where Debian 12's C library parts from the Unicode data our table comes from: it takes the
// parenthesised numbers on black squares (ambiguous) and the Yijing hexagrams as wide.
bool knownDifference(char32_t code)
{
    return (code >= 0x3248 && code <= 0x324F) || (code >= 0x4DC0 && code <= 0x4DFF);
}

// The C library's widths in a UTF-8 locale are the oracle for every character it can print.
TEST(CharacterWidth, AgreesWithTheCLibrarysWidths)
{
    const testing::CharacterSet set("C.UTF-8");
    KESTRA_NEED_LOCALE(set, "C.UTF-8");
    std::ostringstream differences;
    int count = 0;
    for (char32_t code = 0xA0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const int theirs = ::wcwidth(static_cast<wchar_t>(code));
        if (theirs < 0 || knownDifference(code) || theirs == characterColumns(code)) {
            continue;
        }
        if (++count <= 20) {
            differences << std::hex << static_cast<unsigned>(code) << ": " << theirs << " against "
                        << characterColumns(code) << "\n";
        }
    }
    EXPECT_EQ(count, 0) << differences.str();
}

TEST(CharacterWidth, MarksJoinTheCharacterBeforeThem)
{
    EXPECT_TRUE(joinsPrevious(0x0301));  // combining acute accent
    EXPECT_TRUE(joinsPrevious(0x05B8));  // Hebrew point qamats
    EXPECT_TRUE(joinsPrevious(0x093E));  // Devanagari vowel sign aa, a column of its own
    EXPECT_TRUE(joinsPrevious(0x200D));  // zero width joiner
    EXPECT_FALSE(joinsPrevious(0x0600)); // Arabic number sign stands before its digits
    EXPECT_FALSE(joinsPrevious(0x65E5));
    EXPECT_FALSE(joinsPrevious('e'));
    EXPECT_EQ(characterColumns(0x093E), 1);
    EXPECT_EQ(characterColumns(0x00AD), 1); // soft hyphen
}

} // namespace
} // namespace kestra
