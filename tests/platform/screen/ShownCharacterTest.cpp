#include "platform/screen/ShownCharacter.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra::screen {
namespace {

// What the terminal receives for a whole text, line feeds as "\n".
std::string shown(std::string_view text, bool utf8)
{
    std::string result;
    while (!text.empty()) {
        const ShownCharacter character = nextShownCharacter(text, utf8);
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

class ShownText : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ShownText, PassesNoControlCharacter)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(shown(c.text, c.utf8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShownText,
    ::testing::Values(FilterCase{"C:  ext4", false, "C:  ext4"}, FilterCase{"a\nb", false, "a\nb"},
                      FilterCase{"\x1b[2J", false, "?[2J"}, FilterCase{"\x1b[2J", true, "?[2J"},
                      FilterCase{"a\rb\tc\x07\x7f", false, "a?b?c??"},
                      FilterCase{std::string("x\0y", 3), false, "x?y"},
                      // C1 as single bytes on an 8-bit terminal; Latin-1 letters pass.
                      FilterCase{"\x9b" "31m\xe9", false, "?31m\xe9"},
                      // C1 as UTF-8 characters; other characters pass whole.
                      FilterCase{"\xc2\x9b" "31m", true, "?31m"}, FilterCase{"\xc2\x85", true, "?"},
                      FilterCase{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe", true, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe"},
                      FilterCase{"\xc2\xa0", true, "\xc2\xa0"},
                      // Bytes that begin no character: a lone continuation, a cut or overlong form.
                      FilterCase{"\x9b" "1", true, "?1"}, FilterCase{"\xc3", true, "?"},
                      FilterCase{"\xe2\x82", true, "??"}, FilterCase{"\xc0\x9b", true, "??"},
                      FilterCase{"\xe0\x82\x9b", true, "???"}, FilterCase{"\xed\xa0\x80", true, "???"}));

TEST(ShownCharacter, CountsOneCharacterPerCell)
{
    const ShownCharacter euro = nextShownCharacter("\xe2\x82\xac!", true);
    EXPECT_EQ(euro.consumed, 3u);
    EXPECT_EQ(euro.length, 3u);
    const ShownCharacter c1 = nextShownCharacter("\xc2\x9b!", true);
    EXPECT_EQ(c1.consumed, 2u);
    EXPECT_EQ(c1.length, 1u);
}

} // namespace
} // namespace kestra::screen
