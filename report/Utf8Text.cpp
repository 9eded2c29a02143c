/*
 * Finds byte positions at which a UTF-8 text can be cut. Both functions step by characterLength,
 * which counts a malformed byte as one character so that the walk always advances.
 */
#include "report/Utf8Text.h"

#include "report/CharacterWidth.h"
#include "report/Utf8Character.h"

namespace kestra {

namespace {

// Bytes of the character at the start of text (not empty).
std::size_t characterLength(std::string_view text)
{
    const std::size_t length = utf8CharacterLength(text);
    return length == 0 ? 1 : length;
}

bool joinsPreviousAt(std::string_view text)
{
    const std::size_t length = utf8CharacterLength(text);
    return length > 1 && joinsPrevious(utf8CodePoint(text, length));
}

} // namespace

std::size_t cutAtCharacter(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) {
        return text.size();
    }
    std::size_t cut = 0;
    // The position maxBytes itself is tested too; it lies inside text, which is longer here. For
    // "ae" followed by U+0301 and maxBytes 3, position 2 joins the "e", so the cut stays at 1.
    for (std::size_t at = 0; at <= maxBytes; at += characterLength(text.substr(at))) {
        if (!joinsPreviousAt(text.substr(at))) {
            cut = at;
        }
    }
    return cut;
}

std::size_t bytesOfCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t characters = 0; characters < count && at < text.size(); ++characters) {
        at += characterLength(text.substr(at));
    }
    return at;
}

} // namespace kestra
