#include "report/Utf8Character.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestra {
namespace {

struct LengthCase {
    std::string_view text;
    std::size_t length;
};

// Each boundary of the well-formed ranges, from both sides.
constexpr LengthCase lengthCases[] = {
    {"A", 1},
    {"\x7F", 1},
    {"\x80", 0},     // a continuation byte leads nothing
    {"\xC1\xBF", 0}, // overlong
    {"\xC2\x80", 2},
    {"\xDF\xBF", 2},
    {"\xC2", 0}, // ends inside the character
    {"\xC2\x41", 0},
    {"\xE0\x9F\xBF", 0}, // overlong
    {"\xE0\xA0\x80", 3},
    {"\xED\x9F\xBF", 3},
    {"\xED\xA0\x80", 0}, // a surrogate
    {"\xEF\xBF\xBF", 3},
    {"\xE2\x82", 0},
    {"\xE2\x82\x41", 0},
    {"\xF0\x8F\xBF\xBF", 0}, // overlong
    {"\xF0\x90\x80\x80", 4},
    {"\xF4\x8F\xBF\xBF", 4},
    {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
    {"\xF5\x80\x80\x80", 0},
    {"\xF0\x9F\x98\x80rest", 4}, // only the first character counts
    {"", 0},
};

TEST(Utf8Character, LengthOfTheWellFormedCharacterAtTheStart)
{
    for (const LengthCase& each : lengthCases) {
        EXPECT_EQ(utf8CharacterLength(each.text), each.length) << ::testing::PrintToString(std::string(each.text));
    }
}

} // namespace
} // namespace kestra
