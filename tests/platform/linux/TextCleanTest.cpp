/*
 * Checks what cleanText makes of system names: control characters, bidirectional format characters
 * and malformed bytes turn into question marks, other text stays, and long text is cut to a number
 * of bytes without splitting a character. A table of cases gives text, limit and exact result, and
 * a separate loop goes through the control codes one by one.
 */
#include "platform/linux/TextClean.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra::linuxos {
namespace {

struct CleanCase {
    const char* name;
    std::string text;
    // Counts bytes, not characters: six Ä are 12 bytes, so a limit of 11 leaves five of them, 10
    // bytes.
    std::size_t maxBytes;
    std::string expected;
};

class CleanTextTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTextTest, MakesSystemNamesSafe)
{
    EXPECT_EQ(cleanText(GetParam().text, GetParam().maxBytes), GetParam().expected);
}

// One byte apart around the limit of 254: 252 and the 2 bytes of é just fit, while 253 and 2 make
// 255, so the é goes whole and 253 bytes remain.
const std::string a252(252, 'a');
const std::string a253(253, 'a');

// Some literals are split after a hex escape because the escape takes every hex digit that
// follows: \x7fd would be one escape, not DEL and d. Accents count with their letter: after
// ABCDEFGHIJ the e is byte 11 and its accent would end at byte 13, so the cut falls back to the 10
// bytes before the e. Malformed input gives one question mark per byte, a complete control
// character gives one in all.
INSTANTIATE_TEST_SUITE_P(
    Names, CleanTextTest,
    ::testing::Values(
        CleanCase{"PlainTextStays", "/media/user/My Disk", 254, "/media/user/My Disk"},
        CleanCase{"ControlCharactersBecomeQuestionMarks",
                  "a\tb\nc\x7f"
                  "d",
                  254, "a?b?c?d"},
        CleanCase{"TerminalEscapeIsDefused", "\x1b]0;owned\x07\x1b[2J", 254, "?]0;owned??[2J"},
        CleanCase{"NonAsciiStays", "Müll €", 254, "Müll €"},
        CleanCase{"LongTextIsCutTo254", std::string(300, 'x'), 254, std::string(254, 'x')},
        CleanCase{"TwoByteCharacterThatFitsStays", a252 + "é", 254, a252 + "é"},
        CleanCase{"TwoByteCharacterAcrossTheLimitGoes", a253 + "é", 254, a253},
        CleanCase{"ThreeByteCharacterAcrossTheLimitGoes", a252 + "€", 254, a252},
        CleanCase{"FourByteCharacterAcrossTheLimitGoes", a252 + "\xF0\x9F\x92\xBE", 254, a252},
        CleanCase{"LabelIsCutToElevenBytes", "KESTRA-VOLUME", 11, "KESTRA-VOLU"},
        CleanCase{"LabelCutKeepsWholeCharacters", "ÄÄÄÄÄÄ", 11, "ÄÄÄÄÄ"},
        // Decomposed letters: an accent that does not fit takes its letter with it.
        CleanCase{"LabelCutKeepsTheLastAccentWithItsLetter", "e\u0301e\u0301e\u0301e\u0301", 11,
                  "e\u0301e\u0301e\u0301"},
        CleanCase{"AsciiLabelCutKeepsTheAccentOfItsLastLetter", "ABCDEFGHIJe\u0301X", 11, "ABCDEFGHIJ"},
        CleanCase{"LabelCutKeepsEveryMarkOfALetter", "\u65e5\u672cae\u0301\u0323", 11, "\u65e5\u672ca"},
        CleanCase{"WideCharacterAtTheCutGoes", "ab\u65e5\u672c\u8a9e", 10, "ab\u65e5\u672c"},
        CleanCase{"StrayContinuationBytesBecomeQuestionMarks", std::string(20, '\x80'), 11, std::string(11, '?')},
        CleanCase{"EightBitCsiIsDefused",
                  "a\x9b"
                  "2Jb",
                  254, "a?2Jb"},
        CleanCase{"C1ControlAsUtf8IsDefused",
                  "a\xC2\x9B"
                  "2Jb",
                  254, "a?2Jb"},
        CleanCase{"LatinOneBytesBecomeQuestionMarks", "M\xFCll", 254, "M?ll"},
        CleanCase{"OverlongSlashIsNotACharacter",
                  "a\xC0\xAF"
                  "b",
                  254, "a??b"},
        CleanCase{"TruncatedCharacterAtTheEnd", "ab\xE2\x82", 254, "ab??"},
        CleanCase{"RightToLeftOverrideIsDefused", "evil\u202Etxt.exe", 254, "evil?txt.exe"},
        CleanCase{"EveryBidiFormatCharacterIsDefused",
                  "\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069", 254, "????????????"},
        CleanCase{"NeighboursOfBidiFormatCharactersStay", "\u061B\u200D\u2010\u2029\u202F\u2065\u206A", 254,
                  "\u061B\u200D\u2010\u2029\u202F\u2065\u206A"},
        CleanCase{"ControlCharacterBeyondTheCutIsDropped", std::string(254, 'a') + "\x1b", 254, std::string(254, 'a')}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CleanText, EveryControlCharacterBecomesAQuestionMark)
{
    // Starts at 1, so NUL is not tried, and ends at U+009F, the last of the C1 controls.
    for (unsigned code = 1; code <= 0x9F; ++code) {
        if (code >= 0x20 && code < 0x7F) {
            continue;
        }
        std::string control;
        if (code < 0x80) {
            control = std::string(1, static_cast<char>(code));
        } else {
            // From U+0080 on UTF-8 takes two bytes: U+009B gives 0xC0 | 2 = 0xC2 and 0x80 | 0x1B =
            // 0x9B. The pair must still become a single question mark.
            control = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        }
        EXPECT_EQ(cleanText("a" + control + "b", 254), "a?b") << "U+" << std::hex << code;
    }
}

} // namespace
} // namespace kestra::linuxos
