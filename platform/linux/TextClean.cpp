#include "platform/linux/TextClean.h"

#include "report/Utf8Character.h"
#include "report/Utf8Text.h"

#include <algorithm>

namespace kestra::linuxos {

namespace {

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// C0, DEL and the C1 controls (U+0080 to U+009F, of which U+009B is a terminal's CSI).
bool isControl(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    return lead == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

// The bidirectional formatting characters: U+061C, U+200E, U+200F, U+202A to U+202E and
// U+2066 to U+2069. A name holding one could show other names on its line reversed.
bool isBidiFormat(std::string_view character)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    if (character.size() == 2) {
        return byte(0) == 0xD8 && byte(1) == 0x9C;
    }
    if (character.size() != 3 || byte(0) != 0xE2) {
        return false;
    }
    const unsigned char second = byte(1);
    const unsigned char third = byte(2);
    return (second == 0x80 && (third == 0x8E || third == 0x8F || inRange(third, 0xAA, 0xAE)))
        || (second == 0x81 && inRange(third, 0xA6, 0xA9));
}

// Bytes at the start of text from blank to tilde.
std::size_t printableAsciiRun(std::string_view text)
{
    std::size_t run = 0;
    while (run < text.size() && inRange(static_cast<unsigned char>(text[run]), 0x20, 0x7E)) {
        ++run;
    }
    return run;
}

} // namespace

std::string cleanText(std::string_view text, std::size_t maxBytes)
{
    std::string clean;
    // One character past maxBytes shows whether the cut would part a letter from its accent.
    while (!text.empty() && clean.size() <= maxBytes) {
        // Names are mostly printable ASCII, which passes as it is: a run of it at once.
        const std::size_t run = printableAsciiRun(text.substr(0, std::min(text.size(), maxBytes - clean.size()) + 1));
        if (run != 0) {
            clean.append(text.substr(0, run));
            text.remove_prefix(run);
            continue;
        }
        const std::size_t length = utf8CharacterLength(text);
        const std::string_view character = text.substr(0, length == 0 ? 1 : length);
        const bool shown = length != 0 && !isControl(character) && !isBidiFormat(character);
        if (shown) {
            clean.append(character);
        } else {
            clean.push_back('?');
        }
        text.remove_prefix(character.size());
    }
    clean.resize(cutAtCharacter(clean, maxBytes));
    return clean;
}

} // namespace kestra::linuxos
