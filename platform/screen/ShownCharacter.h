#pragma once

#include <cstddef>
#include <string_view>

namespace kestra::screen {

// One character of a text as the terminal may receive it: a line feed, or the bytes of one
// character cell. Control characters (C0, DEL, C1, so ESC too) become '?', and so does a byte
// that begins no valid character; nothing else reaches the terminal.
struct ShownCharacter {
    std::size_t consumed = 0; // bytes of the text it stands for
    bool lineFeed = false;
    char bytes[4] = {};
    std::size_t length = 0;
};

// The character at the start of text (not empty). utf8: the terminal reads UTF-8, where C1
// controls are the two-byte characters U+0080 to U+009F; otherwise every byte is a character
// and 80h to 9Fh are the C1 controls.
ShownCharacter nextShownCharacter(std::string_view text, bool utf8);

} // namespace kestra::screen
