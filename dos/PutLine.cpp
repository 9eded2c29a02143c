#include "dos/PutLine.h"

#include "report/ShownText.h"
#include "report/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kestra {
namespace {

// A place in a text written from column 1: rows below its first row, and the column.
struct Place {
    int row = 0;
    int column = 1;
};

// Where the character at index of text stands, or with index at the text's end where the next
// one would: wrapped as the screen wraps, a character that does not fit what is left of the row
// beginning the next one. A leading line feed stands in column 1.
Place placeOf(std::string_view text, std::size_t index, int width, ShownCharset charset)
{
    Place place;
    std::size_t at = 0;
    if (!text.empty() && text[0] == '\n') {
        place.column = 2;
        at = 1;
    }
    while (at < index && at < text.size()) {
        const ShownCharacter shown = nextShownCharacter(text.substr(at), charset);
        if (shown.lineFeed) {
            ++place.row;
            place.column = 1;
        } else {
            if (shown.columns > 0 && place.column > 1 && place.column + shown.columns - 1 > width) {
                ++place.row;
                place.column = 1;
            }
            place.column += shown.columns;
        }
        at += shown.consumed;
    }
    // The character at index begins the next row when it does not fit on this one.
    if (at < text.size()) {
        const ShownCharacter next = nextShownCharacter(text.substr(at), charset);
        if (!next.lineFeed && next.columns > 0 && place.column > 1 && place.column + next.columns - 1 > width) {
            ++place.row;
            place.column = 1;
        }
    }
    return place;
}

// Rows a text takes when written from column 1.
int rowsTaken(std::string_view text, int width, ShownCharset charset)
{
    return placeOf(text, text.size(), width, charset).row + 1;
}

void setColours(TextScreen& screen, std::uint16_t colour, std::uint32_t backColour)
{
    screen._settextcolor(static_cast<std::int16_t>(colour));
    screen._setbkcolor(static_cast<std::int32_t>(backColour));
}

// The characters of text from index start on, at most length of them, fewer when the text ends
// sooner, no more than the buffer holds and no character split.
void copyHighlight(std::string_view text, std::size_t start, std::size_t length, char (&highlight)[highlightBufferSize])
{
    const std::string_view rest = text.substr(start);
    const std::size_t bytes = cutAtCharacter(rest.substr(0, bytesOfCharacters(rest, length)), highlightBufferSize - 1);
    std::memcpy(highlight, rest.data(), bytes);
    highlight[bytes] = '\0';
}

} // namespace

void putLine(TextScreen& screen, const DosSurvey& survey, const char* text, std::uint16_t colour,
             std::uint32_t backColour, std::uint16_t advance, std::uint16_t mode, std::uint16_t hiStart,
             std::uint16_t hiLength, std::uint16_t hiColour, std::uint32_t hiBackColour)
{
    videoconfig config;
    screen._getvideoconfig(&config);
    int row = screen._gettextposition().row;
    if (row > config.numtextrows - advance) {
        screen._scrolltextwindow(1);
    } else {
        row += advance;
    }

    if (mode != putHighlight) {
        screen._settextposition(static_cast<std::int16_t>(row), 1);
        setColours(screen, colour, backColour);
        screen._outtext(text[0] == '\n' ? text + 1 : text);
        row = screen._gettextposition().row;
    }

    const std::string_view whole(text, std::strlen(text));
    if (mode != putText && whole.size() >= hiStart) {
        // The highlight lies over the characters it names, where the text wrapped them: a text
        // without the leading line feed is the one just written, ending on this row; one with it
        // is not on the screen and begins on this row.
        const int width = config.numtextcols;
        const std::size_t start = cutAtCharacter(whole, hiStart);
        const ShownCharset charset = screen.namesCharset().forText(whole);
        int firstRow = whole[0] == '\n' ? row : row - rowsTaken(whole, width, charset) + 1;
        const Place place = placeOf(whole, start, width, charset);
        rccoord textEnd = screen._gettextposition();
        // Below the bottom row the screen scrolls to make room; rows scrolled away are gone.
        const int below = firstRow + place.row - config.numtextrows;
        if (below > 0) {
            screen._scrolltextwindow(static_cast<std::int16_t>(below));
            firstRow -= below;
            textEnd.row = static_cast<std::int16_t>(textEnd.row - below);
        }
        if (firstRow + place.row >= 1) {
            char highlight[highlightBufferSize];
            copyHighlight(whole, start, hiLength, highlight);
            screen._settextposition(static_cast<std::int16_t>(firstRow + place.row),
                                    static_cast<std::int16_t>(place.column));
            setColours(screen, hiColour, hiBackColour);
            screen._outtext(highlight);
            // The next row goes below the whole text, not below the highlight.
            if (screen._gettextposition().row < textEnd.row) {
                screen._settextposition(textEnd.row, textEnd.col);
            }
        }
    }

    setColours(screen, survey.savedTextColour, survey.savedBackColour);
}

} // namespace kestra
