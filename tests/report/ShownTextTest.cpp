#include "report/ShownText.h"
#include "report/Utf8Text.h"
#include "tests/support/CharacterSet.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kestra {
namespace {

using testing::CharacterSet;
using testing::nameLocales;

// What the output receives for a whole text, line feeds as "\n".
std::string shown(std::string_view text, ShownCharset charset)
{
    std::string result;
    while (!text.empty()) {
        const ShownCharacter character = nextShownCharacter(text, charset);
        text.remove_prefix(character.consumed);
        result += character.lineFeed ? std::string("\n") : std::string(character.bytes, character.length);
    }
    return result;
}

const char* nameOf(ShownCharset charset)
{
    return charset == ShownCharset::utf8 ? " in UTF-8" : " in ASCII";
}

struct FilterCase {
    std::string text;
    ShownCharset charset;
    std::string expected;
};

void PrintTo(const FilterCase& c, std::ostream* stream)
{
    *stream << ::testing::PrintToString(c.text) << nameOf(c.charset);
}

// Each case in each locale: the locale plays no part.
class ShownText : public ::testing::TestWithParam<std::tuple<FilterCase, const char*>> {};

TEST_P(ShownText, PassesNoControlCharacter)
{
    const auto& [c, locale] = GetParam();
    const CharacterSet set(locale);
    KESTRA_NEED_LOCALE(set, locale);
    EXPECT_EQ(shown(c.text, c.charset), c.expected);
}

constexpr ShownCharset utf8 = ShownCharset::utf8;
constexpr ShownCharset ascii = ShownCharset::ascii;

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownText,
    ::testing::Combine(
        ::testing::Values(
            FilterCase{"C:  ext4", ascii, "C:  ext4"}, FilterCase{"a\nb", ascii, "a\nb"},
            FilterCase{"\x1b[2J", ascii, "?[2J"}, FilterCase{"\x1b[2J", utf8, "?[2J"},
            FilterCase{"a\rb\tc\x07\x7f", ascii, "a?b?c??"}, FilterCase{std::string("x\0y", 3), ascii, "x?y"},
            // Names are UTF-8 in every locale: a byte that begins no character is no
            // Latin-1 letter either.
            FilterCase{"\x9b"
                       "31m\xe9",
                       ascii, "?31m?"},
            // C1 as UTF-8 characters; other characters pass whole.
            FilterCase{"\xc2\x9b"
                       "31m",
                       utf8, "?31m"},
            FilterCase{"\xc2\x85", utf8, "?"},
            FilterCase{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe", utf8, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe"},
            FilterCase{"\xc2\xa0", utf8, "\xc2\xa0"},
            // Where the output takes ASCII alone, one '?' for each other character.
            FilterCase{"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81", ascii, "caf? ?? e?"},
            FilterCase{"\xc2\x9b"
                       "31m",
                       ascii, "?31m"},
            // Bytes that begin no character: a lone continuation, a cut or overlong form.
            FilterCase{"\x9b"
                       "1",
                       utf8, "?1"},
            FilterCase{"\xc3", utf8, "?"}, FilterCase{"\xe2\x82", utf8, "??"}, FilterCase{"\xc0\x9b", utf8, "??"},
            FilterCase{"\xe0\x82\x9b", utf8, "???"}, FilterCase{"\xed\xa0\x80", utf8, "???"}),
        ::testing::ValuesIn(nameLocales)));

struct WidthCase {
    std::string text;
    ShownCharset charset;
    std::size_t columns;
};

void PrintTo(const WidthCase& c, std::ostream* stream)
{
    *stream << ::testing::PrintToString(c.text) << nameOf(c.charset);
}

class ShownWidth : public ::testing::TestWithParam<std::tuple<WidthCase, const char*>> {};

TEST_P(ShownWidth, CountsTheColumnsTheOutputGives)
{
    const auto& [c, locale] = GetParam();
    const CharacterSet set(locale);
    KESTRA_NEED_LOCALE(set, locale);
    EXPECT_EQ(shownColumns(c.text, c.charset), c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownWidth,
    ::testing::Combine(::testing::Values(WidthCase{"DATA", utf8, 4}, WidthCase{"caf\xc3\xa9", utf8, 4},
                                         // CJK characters take two columns each, a combining accent none.
                                         WidthCase{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", utf8, 6},
                                         WidthCase{"e\xcc\x81", utf8, 1},
                                         // Fullwidth forms and emoji are wide, halfwidth katakana and Hebrew narrow.
                                         WidthCase{"\xef\xbc\xa1\xf0\x9f\x92\xbe", utf8, 4},
                                         WidthCase{"\xef\xbd\xb1", utf8, 1},
                                         WidthCase{"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc", utf8, 8},
                                         // Hangul syllables are wide; a vowel joining a leading consonant takes none.
                                         WidthCase{"\xea\xb0\x80\xe1\x84\x80\xe1\x85\xa1", utf8, 4},
                                         // A zero-width space and a variation selector take none.
                                         WidthCase{"a\xe2\x80\x8b\xef\xb8\x8f", utf8, 1},
                                         // What becomes '?' counts as the '?'.
                                         WidthCase{"\x1b[7m", utf8, 4}, WidthCase{"\xc3", utf8, 1},
                                         // One column for each character where the output takes ASCII alone.
                                         WidthCase{"\xe6\x97\xa5\xe6\x9c\xac", ascii, 2},
                                         WidthCase{"e\xcc\x81", ascii, 2}, WidthCase{"", utf8, 0}),
                       ::testing::ValuesIn(nameLocales)));

TEST(ShownWidth, CutsAtAColumnWithoutSplittingACharacter)
{
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // three characters, six columns
    EXPECT_EQ(bytesOfColumns(japanese, 6), 9u);
    EXPECT_EQ(bytesOfColumns(japanese, 5), 6u); // the third would stand half past the cut
    EXPECT_EQ(bytesOfColumns(japanese, 1), 0u);
    EXPECT_EQ(bytesOfColumns(japanese, 2, ascii), 6u);
    EXPECT_EQ(bytesOfColumns("e\xcc\x81x", 1), 3u); // the accent stays with its letter
    EXPECT_EQ(bytesOfColumns("e\xcc\x81x", 1, ascii), 0u);
    EXPECT_EQ(bytesOfColumns("abc", 10), 3u);
    // A spacing mark (Devanagari vowel sign AA) takes a column of its own but not its letter's place.
    EXPECT_EQ(bytesOfColumns("\xe0\xa4\x95\xe0\xa4\xbe", 1), 0u);
}

struct CutCase {
    std::string text;
    std::size_t maxBytes;
    std::size_t bytes;
};

class CharacterCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(CharacterCut, EndsBetweenCharactersAndKeepsMarksWithTheirLetters)
{
    EXPECT_EQ(cutAtCharacter(GetParam().text, GetParam().maxBytes), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, CharacterCut,
                         ::testing::Values(CutCase{"abc", 5, 3}, CutCase{"abc", 2, 2},
                                           // Inside a character the cut goes back to its start.
                                           CutCase{"a\xe6\x97\xa5", 3, 1}, CutCase{"a\xe6\x97\xa5", 2, 1},
                                           // Decomposed accented letters: an accent that would fall past the cut takes
                                           // its letter with it, however many marks it has.
                                           CutCase{"e\xcc\x81"
                                                   "e\xcc\x81",
                                                   4, 3},
                                           CutCase{"e\xcc\x81"
                                                   "e\xcc\x81",
                                                   5, 3},
                                           CutCase{"ae\xcc\x81\xcc\xa3", 5, 1},
                                           // Hebrew with its points, then Latin.
                                           CutCase{"\xd7\xa9\xd6\xb8\xd7\x9c x", 4, 4},
                                           CutCase{"\xd7\xa9\xd6\xb8\xd7\x9c x", 3, 0},
                                           // Bytes that begin no character are characters of one byte.
                                           CutCase{"ab\xff\xfe", 3, 3}));

TEST(ShownCharacter, TellsTheBytesAndColumnsOfOneCharacter)
{
    const ShownCharacter euro = nextShownCharacter("\xe2\x82\xac!");
    EXPECT_EQ(euro.consumed, 3u);
    EXPECT_EQ(euro.length, 3u);
    EXPECT_EQ(euro.columns, 1);
    const ShownCharacter c1 = nextShownCharacter("\xc2\x9b!");
    EXPECT_EQ(c1.consumed, 2u);
    EXPECT_EQ(c1.length, 1u);
    EXPECT_EQ(c1.columns, 1);
    EXPECT_EQ(nextShownCharacter("\xe6\x97\xa5").columns, 2);
    const ShownCharacter wideInAscii = nextShownCharacter("\xe6\x97\xa5", ShownCharset::ascii);
    EXPECT_EQ(wideInAscii.consumed, 3u);
    EXPECT_EQ(std::string(wideInAscii.bytes, wideInAscii.length), "?");
    EXPECT_EQ(wideInAscii.columns, 1);
}

TEST(ShapedText, IsTheNamesUtf8OrAQuestionMarkForEachCharacterBeyondAscii)
{
    char shown[8];
    EXPECT_EQ(shapeText("a\xe6\x97\xa5"
                        "e\xcc\x81",
                        ShownCharset::ascii, shown, sizeof shown),
              4u);
    EXPECT_STREQ(shown, "a?e?");
    // The room ends before a character that does not fit whole.
    EXPECT_EQ(shapeText("abcde\xe6\x97\xa5", ShownCharset::utf8, shown, sizeof shown), 5u);
    EXPECT_STREQ(shown, "abcde");
    EXPECT_EQ(shapeText("ab\xe6\x97\xa5", ShownCharset::utf8, shown, sizeof shown), 5u);
    EXPECT_STREQ(shown, "ab\xe6\x97\xa5");
}

} // namespace
} // namespace kestra
