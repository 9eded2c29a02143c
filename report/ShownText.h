#pragma once

#include <cstddef>
#include <string_view>

namespace kestra {

// Names as the report's output shows them. Names are UTF-8 whatever the locale; a character
// takes the columns of characterColumns, the same rule in every locale.

// How characters reach the output: as UTF-8, or as one '?' of one column for each character
// that is not ASCII (a terminal whose locale does not read UTF-8).
enum class ShownCharset { utf8, ascii };

// Whether text holds no byte beyond ASCII: such a text reads the same in both forms.
bool isAscii(std::string_view text);

// How an output takes names: a form known, or one asked of the output the first time a text
// holds a byte beyond ASCII, since the asking may cost (the locale loaded) and a text of ASCII
// alone needs no answer.
class NamesCharset {
public:
    using Ask = ShownCharset (*)();
    // NOLINTNEXTLINE(google-explicit-constructor): a known form is its own answer
    NamesCharset(ShownCharset known = ShownCharset::utf8)
        : known_(known)
    {
    }
    explicit NamesCharset(Ask ask)
        : ask_(ask)
    {
    }

    // The form text is shown in.
    ShownCharset forText(std::string_view text);

private:
    Ask ask_ = nullptr;
    ShownCharset known_ = ShownCharset::utf8;
};

// One character of a text as the output may receive it: a line feed, or the bytes of one
// character. Control characters (C0, DEL, C1, so ESC too) and a byte that begins no well-formed
// character become '?'; nothing else reaches a terminal.
struct ShownCharacter {
    std::size_t consumed = 0; // bytes of the text it stands for
    bool lineFeed = false;
    char bytes[4] = {};
    std::size_t length = 0;
    int columns = 0; // 0 for a combining character, 2 for a wide one
};

// The character at the start of text (not empty).
ShownCharacter nextShownCharacter(std::string_view text, ShownCharset charset = ShownCharset::utf8);

// Columns a text takes on one row; a line feed takes none.
std::size_t shownColumns(std::string_view text, ShownCharset charset = ShownCharset::utf8);

// Bytes of text's longest start that takes at most columns columns, ending where a character
// does (a character of no width just after it is kept with it).
std::size_t bytesOfColumns(std::string_view text, std::size_t columns, ShownCharset charset = ShownCharset::utf8);

// text in charset, written to shown (room bytes, terminated) without splitting a character: under
// ascii a '?' for each character that is not ASCII. Control characters are the output's to
// replace. Returns the length written.
std::size_t shapeText(std::string_view text, ShownCharset charset, char* shown, std::size_t room);

} // namespace kestra
