#include "dos/PutLine.h"

#include <algorithm>
#include <cstring>

namespace kestra {
namespace {

// Cells a text takes: one per character, a UTF-8 character being one however many bytes.
std::size_t cellsOf(const char* text)
{
    std::size_t cells = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        cells += byte < 0x80 || byte > 0xBF ? 1 : 0;
    }
    return cells;
}

// Rows a text takes when written from column 1: a text wider than the screen continues on the
// rows below.
int rowsTaken(const char* text, int width)
{
    const std::size_t cells = cellsOf(text);
    if (cells == 0 || width <= 0) {
        return 1;
    }
    return static_cast<int>((cells + static_cast<std::size_t>(width) - 1) / static_cast<std::size_t>(width));
}

void setColours(TextScreen& screen, std::uint16_t colour, std::uint32_t backColour)
{
    screen._settextcolor(static_cast<std::int16_t>(colour));
    screen._setbkcolor(static_cast<std::int32_t>(backColour));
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

    if (mode != putText) {
        // A text without the leading line feed is the one just written, and its highlight lies
        // over it: from the text's first row, higher up when the text was wider than the screen.
        const std::size_t length = std::strlen(text);
        const int width = config.numtextcols;
        const int firstRow = text[0] == '\n' ? row : std::max(1, row - rowsTaken(text, width) + 1);
        const rccoord textEnd = screen._gettextposition();
        screen._settextposition(static_cast<std::int16_t>(firstRow + hiStart / width),
                                static_cast<std::int16_t>(hiStart % width + 1));
        setColours(screen, hiColour, hiBackColour);
        char highlight[highlightBufferSize] = {};
        if (length >= hiStart) {
            const std::size_t count = std::min<std::size_t>({hiLength, length - hiStart, highlightBufferSize - 1});
            std::memcpy(highlight, text + hiStart, count);
        }
        screen._outtext(highlight);
        // The next row goes below the whole text, not below its first row.
        if (firstRow != row) {
            screen._settextposition(textEnd.row, textEnd.col);
        }
    }

    setColours(screen, survey.savedTextColour, survey.savedBackColour);
}

} // namespace kestra
