#include "survey/Utf8Text.h"

namespace kestra {

namespace {

// The longest UTF-8 character takes a lead byte and three continuation bytes.
constexpr std::size_t maxContinuation = 3;

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

std::size_t cutAtCharacter(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) {
        return text.size();
    }
    // A longer run of continuation bytes belongs to no character, so cutting it splits none.
    for (std::size_t back = 0; back <= maxContinuation && back <= maxBytes; ++back) {
        if (!isContinuation(text[maxBytes - back])) {
            return maxBytes - back;
        }
    }
    return maxBytes;
}

std::size_t bytesOfCharacters(std::string_view text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!isContinuation(text[at]) && characters++ == count) {
            return at;
        }
    }
    return text.size();
}

std::size_t characterCount(std::string_view text)
{
    std::size_t characters = 0;
    for (char byte : text) {
        characters += isContinuation(byte) ? 0 : 1;
    }
    return characters;
}

} // namespace kestra
