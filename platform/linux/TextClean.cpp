#include "platform/linux/TextClean.h"

namespace kestra::host {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Where to cut text to at most maxBytes: before the character that would be split. A
// run of stray continuation bytes longer than a character is cut where it stands.
std::size_t cutPoint(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t cut = maxBytes;
    for (int back = 0; back < 3 && cut > 0 && isContinuation(static_cast<unsigned char>(text[cut])); ++back)
        --cut;
    if (static_cast<unsigned char>(text[cut]) >= 0xC0)
        return cut;
    return maxBytes;
}

} // namespace

std::string cleanText(std::string_view text, std::size_t maxBytes)
{
    std::string clean(text.substr(0, cutPoint(text, maxBytes)));
    for (char& c : clean) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return clean;
}

} // namespace kestra::host
