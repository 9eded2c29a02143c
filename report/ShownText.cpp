/*
 * Turns names into the characters an output may receive and measures or cuts them by columns.
 * nextShownCharacter decides what becomes of a character, and shownColumns and bytesOfColumns step
 * through a text by its consumed count, so both follow the same replacements. shapeText stands
 * apart: it rewrites a text for a charset and copies control characters unchanged.
 */
#include "report/ShownText.h"

#include "report/CharacterWidth.h"
#include "report/Utf8Character.h"
#include "report/Utf8Text.h"

#include <algorithm>

namespace kestra {
namespace {

constexpr unsigned char lineFeed = 0x0A;
constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteCharacter = 0x7F;
constexpr unsigned char firstNonAscii = 0x80;
constexpr char32_t lastC1 = 0x9F;

ShownCharacter replaced(std::size_t consumed)
{
    ShownCharacter shown;
    shown.consumed = consumed;
    shown.bytes[0] = '?';
    shown.length = 1;
    shown.columns = 1;
    return shown;
}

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

} // namespace

bool isAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < firstNonAscii; });
}

ShownCharset NamesCharset::forText(std::string_view text)
{
    // Clearing ask_ makes the first answer final. Until then an ASCII text gets the default known_
    // and leaves the question open.
    if (ask_ != nullptr && !isAscii(text)) {
        known_ = ask_();
        ask_ = nullptr;
    }
    return known_;
}

ShownCharacter nextShownCharacter(std::string_view text, ShownCharset charset)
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
    if (byte < firstNonAscii) {
        return passed(text, 1, 1);
    }
    const std::size_t length = utf8CharacterLength(text);
    // Consuming one byte keeps callers' loops moving: a text ending in E2 82 gives two '?', one
    // for each byte.
    if (length == 0) {
        return replaced(1);
    }
    const char32_t code = utf8CodePoint(text, length);
    // C1 controls take two bytes in UTF-8: C2 9B decodes to 0x9B and becomes a single '?' that
    // consumes both.
    if (charset == ShownCharset::ascii || code <= lastC1) {
        return replaced(length);
    }
    return passed(text, length, characterColumns(code));
}

std::size_t shownColumns(std::string_view text, ShownCharset charset)
{
    std::size_t columns = 0;
    while (!text.empty()) {
        const ShownCharacter shown = nextShownCharacter(text, charset);
        text.remove_prefix(shown.consumed);
        columns += static_cast<std::size_t>(shown.columns);
    }
    return columns;
}

std::size_t bytesOfColumns(std::string_view text, std::size_t columns, ShownCharset charset)
{
    std::size_t bytes = 0;
    std::size_t used = 0;
    while (bytes < text.size()) {
        const ShownCharacter shown = nextShownCharacter(text.substr(bytes), charset);
        // With columns 3 and two wide characters, the second would reach 4, so only the first is
        // kept. Under ascii a combining mark counts one column and can stop the loop right after
        // its letter; cutAtCharacter then moves the cut before that letter.
        if (used + static_cast<std::size_t>(shown.columns) > columns) {
            break;
        }
        used += static_cast<std::size_t>(shown.columns);
        bytes += shown.consumed;
    }
    // A combining mark past the columns goes with its letter.
    return cutAtCharacter(text, bytes);
}

std::size_t shapeText(std::string_view text, ShownCharset charset, char* shown, std::size_t room)
{
    std::size_t used = 0;
    // One byte stays free for the NUL, which is written even when the loop never runs, so room
    // must be at least 1.
    while (!text.empty() && used + 1 < room) {
        const std::size_t length = utf8CharacterLength(text);
        const std::size_t bytes = length == 0 ? 1 : length;
        if (charset == ShownCharset::ascii && static_cast<unsigned char>(text[0]) >= firstNonAscii) {
            shown[used++] = '?';
        } else {
            // With room 4, "a" and a three-byte character need 5 with the NUL, so only "a" is
            // written.
            if (used + bytes >= room) {
                break;
            }
            for (std::size_t i = 0; i < bytes; ++i) {
                shown[used++] = text[i];
            }
        }
        text.remove_prefix(bytes);
    }
    shown[used] = '\0';
    return used;
}

} // namespace kestra
