#pragma once

#include "report/ShownText.h"

#include <cstdint>
#include <memory>

namespace kestra {

// A text position; rows and columns count from 1.
struct rccoord {
    std::int16_t row = 1;
    std::int16_t col = 1;
};

// What the report asks of the screen's configuration.
struct videoconfig {
    std::int16_t numtextcols = 80;
    std::int16_t numtextrows = 25;
    std::int16_t numcolors = 16;
};

// Colours of the PC text palette the report uses.
inline constexpr std::int16_t pcBlack = 0;
inline constexpr std::int16_t pcBlue = 1;
inline constexpr std::int16_t pcLightGrey = 7;
inline constexpr std::int16_t pcYellow = 14;
inline constexpr std::int16_t pcBrightWhite = 15;

// The library's colours before anything sets them.
inline constexpr std::int16_t defaultTextColour = pcLightGrey;
inline constexpr std::int32_t defaultBackColour = pcBlack;

// The text screen library the colour report draws with, under its own names. Writing starts at
// the text position in the current colours, each character taking the columns of report/ShownText in
// the screen's charset; a line feed moves to the start of the next row and a character that does
// not fit in what is left of the row begins the next one, both scrolling at the bottom. The
// position stays on the row of the last character written.
class TextScreen {
public:
    virtual ~TextScreen() = default;

    virtual std::int16_t _gettextcolor() = 0;
    // Colours 0 to 15; returns the previous one.
    virtual std::int16_t _settextcolor(std::int16_t colour) = 0;
    virtual std::int32_t _getbkcolor() = 0;
    // Colours 0 to 7; returns the previous one.
    virtual std::int32_t _setbkcolor(std::int32_t colour) = 0;
    virtual rccoord _gettextposition() = 0;
    // Moved to the nearest edge when outside the screen; returns the previous position.
    virtual rccoord _settextposition(std::int16_t row, std::int16_t column) = 0;
    // Control characters other than the line feed are shown as '?', never passed on.
    virtual void _outtext(const char* text) = 0;
    // Moves everything up by lines rows; the rows that come in at the bottom are blank.
    virtual void _scrolltextwindow(std::int16_t lines) = 0;
    virtual videoconfig* _getvideoconfig(videoconfig* config) = 0;
    // How this screen takes names: the report's fields hold them so.
    virtual NamesCharset namesCharset() const = 0;
};

// Opens the screen the colour report draws on, or gives nullptr where there is none to draw on
// in colour. The program's entry supplies it; the report calls it only when it writes in colour.
using ScreenOpener = std::unique_ptr<TextScreen> (*)();

} // namespace kestra
