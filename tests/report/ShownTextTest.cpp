#include "report/ShownText.h"
#include "tests/support/CharacterSet.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

using testing::CharacterSet;

const char* characterSet(bool utf8)
{
    return utf8 ? "C.UTF-8" : "C";
}

// What the terminal receives for a whole text, line feeds as "\n".
std::string shown(std::string_view text)
{
    std::string result;
    while (!text.empty()) {
        const ShownCharacter character = nextShownCharacter(text);
        text.remove_prefix(character.consumed);
        result += character.lineFeed ? std::string("\n") : std::string(character.bytes, character.length);
    }
    return result;
}

struct FilterCase {
    std::string text;
    bool utf8;
    std::string expected;
};

void PrintTo(const FilterCase& c, std::ostream* stream)
{
    *stream << ::testing::PrintToString(c.text) << (c.utf8 ? " in UTF-8" : " in bytes");
}

class ShownText : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ShownText, PassesNoControlCharacter)
{
    const FilterCase& c = GetParam();
    const CharacterSet set(characterSet(c.utf8));
    EXPECT_EQ(shown(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownText,
    ::testing::Values(FilterCase{"C:  ext4", false, "C:  ext4"}, FilterCase{"a\nb", false, "a\nb"},
                      FilterCase{"\x1b[2J", false, "?[2J"}, FilterCase{"\x1b[2J", true, "?[2J"},
                      FilterCase{"a\rb\tc\x07\x7f", false, "a?b?c??"}, FilterCase{std::string("x\0y", 3), false, "x?y"},
                      // C1 as single bytes on an 8-bit terminal; Latin-1 letters pass.
                      FilterCase{"\x9b"
                                 "31m\xe9",
                                 false, "?31m\xe9"},
                      // C1 as UTF-8 characters; other characters pass whole.
                      FilterCase{"\xc2\x9b"
                                 "31m",
                                 true, "?31m"},
                      FilterCase{"\xc2\x85", true, "?"},
                      FilterCase{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe", true,
                                 "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe"},
                      FilterCase{"\xc2\xa0", true, "\xc2\xa0"},
                      // Bytes that begin no character: a lone continuation, a cut or overlong form.
                      FilterCase{"\x9b"
                                 "1",
                                 true, "?1"},
                      FilterCase{"\xc3", true, "?"}, FilterCase{"\xe2\x82", true, "??"},
                      FilterCase{"\xc0\x9b", true, "??"}, FilterCase{"\xe0\x82\x9b", true, "???"},
                      FilterCase{"\xed\xa0\x80", true, "???"},
                      // A character the locale cannot print (U+0378 is unassigned).
                      FilterCase{"a\xcd\xb8"
                                 "b",
                                 true, "a?b"}));

struct WidthCase {
    std::string text;
    bool utf8;
    std::size_t columns;
};

void PrintTo(const WidthCase& c, std::ostream* stream)
{
    *stream << ::testing::PrintToString(c.text) << (c.utf8 ? " in UTF-8" : " in bytes");
}

class ShownWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ShownWidth, CountsTheColumnsTheTerminalGives)
{
    const WidthCase& c = GetParam();
    const CharacterSet set(characterSet(c.utf8));
    EXPECT_EQ(shownColumns(c.text), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShownWidth,
                         ::testing::Values(WidthCase{"DATA", true, 4}, WidthCase{"caf\xc3\xa9", true, 4},
                                           // CJK characters take two columns each, a combining accent none.
                                           WidthCase{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", true, 6},
                                           WidthCase{"e\xcc\x81", true, 1},
                                           // What becomes '?' counts as the '?'.
                                           WidthCase{"\x1b[7m", true, 4}, WidthCase{"\xc3", true, 1},
                                           WidthCase{"\xcd\xb8", true, 1},
                                           // One byte, one column, where the locale does not read UTF-8.
                                           WidthCase{"\xe6\x97\xa5", false, 3}, WidthCase{"", true, 0}));

TEST(ShownWidth, CutsAtAColumnWithoutSplittingACharacter)
{
    const CharacterSet set("C.UTF-8");
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // three characters, six columns
    EXPECT_EQ(bytesOfColumns(japanese, 6), 9u);
    EXPECT_EQ(bytesOfColumns(japanese, 5), 6u); // the third would stand half past the cut
    EXPECT_EQ(bytesOfColumns(japanese, 1), 0u);
    EXPECT_EQ(bytesOfColumns("e\xcc\x81x", 1), 3u); // the accent stays with its letter
    EXPECT_EQ(bytesOfColumns("abc", 10), 3u);
}

TEST(ShownCharacter, TellsTheBytesAndColumnsOfOneCharacter)
{
    const CharacterSet set("C.UTF-8");
    const ShownCharacter euro = nextShownCharacter("\xe2\x82\xac!");
    EXPECT_EQ(euro.consumed, 3u);
    EXPECT_EQ(euro.length, 3u);
    EXPECT_EQ(euro.columns, 1);
    const ShownCharacter c1 = nextShownCharacter("\xc2\x9b!");
    EXPECT_EQ(c1.consumed, 2u);
    EXPECT_EQ(c1.length, 1u);
    EXPECT_EQ(c1.columns, 1);
    EXPECT_EQ(nextShownCharacter("\xe6\x97\xa5").columns, 2);
}

} // namespace
} // namespace kestra
