/*
 * Decodes text one character at a time into what a terminal may be sent, and measures it in
 * columns with the same decoding. nextShownCharacter judges the character at the front;
 * shownColumns and bytesOfColumns loop over it and advance by consumed, so measuring and showing
 * agree. LC_CTYPE is consulted again for bytes from 80h up, so text must be measured and shown
 * under the same locale.
 */
#include "report/ShownText.h"

#include "report/Utf8Character.h"

#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace kestra {
namespace {

constexpr unsigned char lineFeed = 0x0A;
constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteCharacter = 0x7F;
constexpr unsigned char firstC1 = 0x80;
constexpr unsigned char lastC1 = 0x9F;

// One '?' of one column stands for all the consumed bytes, so a rejected three-byte character does
// not become three marks.
ShownCharacter replaced(std::size_t consumed)
{
    ShownCharacter shown;
    shown.consumed = consumed;
    shown.bytes[0] = '?';
    shown.length = 1;
    shown.columns = 1;
    return shown;
}

// length must not exceed the four bytes of ShownCharacter or the size of text; utf8CharacterLength
// keeps to both.
ShownCharacter passed(std::string_view text, std::size_t length, int columns)
{
    ShownCharacter shown;
    shown.consumed = length;
    shown.length = length;
    shown.columns = columns;
    for (std::size_t i = 0; i < length; ++i) {
        shown.bytes[i] = text[i];
    }
    return shown;
}

bool localeReadsUtf8()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Needs a well-formed sequence of 2 to 4 bytes, as length indexes leadBits. E2 82 AC gives 2, then
// 82h, then 20ACh.
wchar_t codePoint(std::string_view text, std::size_t length)
{
    constexpr unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    auto value = static_cast<char32_t>(static_cast<unsigned char>(text[0]) & leadBits[length]);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return static_cast<wchar_t>(value);
}

} // namespace

ShownCharacter nextShownCharacter(std::string_view text)
{
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == lineFeed) {
        ShownCharacter shown;
        shown.consumed = 1;
        shown.lineFeed = true;
        return shown;
    }
    if (byte < firstPrintable || byte == deleteCharacter) {
        return replaced(1);
    }
    if (byte < firstC1) {
        return passed(text, 1, 1);
    }
    if (!localeReadsUtf8()) {
        return byte <= lastC1 ? replaced(1) : passed(text, 1, 1);
    }
    const std::size_t length = utf8CharacterLength(text);
    if (length == 0) {
        // Only the bad byte is consumed, so decoding resumes right after it: E2 41 shows as "?A".
        return replaced(1);
    }
    // The C1 controls U+0080 to U+009F are among what wcwidth finds unprintable.
    const int columns = ::wcwidth(codePoint(text, length));
    if (columns < 0) {
        return replaced(length);
    }
    return passed(text, length, columns);
}

std::size_t shownColumns(std::string_view text)
{
    std::size_t columns = 0;
    while (!text.empty()) {
        const ShownCharacter shown = nextShownCharacter(text);
        text.remove_prefix(shown.consumed);
        columns += static_cast<std::size_t>(shown.columns);
    }
    return columns;
}

std::size_t bytesOfColumns(std::string_view text, std::size_t columns)
{
    std::size_t bytes = 0;
    std::size_t used = 0;
    while (bytes < text.size()) {
        const ShownCharacter shown = nextShownCharacter(text.substr(bytes));
        // A wide character that would cross the limit is left out whole: with a limit of 3, two
        // wide characters yield only the first.
        if (used + static_cast<std::size_t>(shown.columns) > columns) {
            break;
        }
        used += static_cast<std::size_t>(shown.columns);
        bytes += shown.consumed;
    }
    return bytes;
}

} // namespace kestra
