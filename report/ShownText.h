#pragma once

#include <cstddef>
#include <string_view>

namespace kestra {

// Names as a terminal in the locale in force (LC_CTYPE) shows them. Where the locale reads
// UTF-8 a character is a well-formed UTF-8 sequence taking the columns wcwidth gives it;
// elsewhere every byte is a character of one column and 80h to 9Fh are the C1 controls.

// One character of a text as the terminal may receive it: a line feed, or the bytes of one
// character. Control characters (C0, DEL, C1, so ESC too), a byte that begins no valid
// character and a character the locale cannot print become '?'; nothing else reaches the
// terminal.
struct ShownCharacter {
    std::size_t consumed = 0; // bytes of the text it stands for
    bool lineFeed = false;
    char bytes[4] = {};
    std::size_t length = 0;
    int columns = 0; // 0 for a combining character, 2 for a wide one
};

// The character at the start of text (not empty).
ShownCharacter nextShownCharacter(std::string_view text);

// Columns a text takes on one row; a line feed takes none.
std::size_t shownColumns(std::string_view text);

// Bytes of text's longest start that takes at most columns columns, ending where a character
// does (a character of no width just after it is kept with it).
std::size_t bytesOfColumns(std::string_view text, std::size_t columns);

} // namespace kestra
