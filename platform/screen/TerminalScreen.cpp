/*
 * Draws text through relative cursor moves and keeps the cursor's place itself, in row_, column_
 * and reached_. _outtext cuts the text into shown characters, wraps through nextRow and has
 * applyColours run just before a character is sent; the colour setters only record values and
 * clear coloursSent_ on a change. nextRow moves down while there are rows below and otherwise
 * scrolls. A row change has to go through moveToRow or scrollOnce, or the relative moves after it
 * start from a wrong row.
 */
#include "platform/screen/TerminalScreen.h"

#include "report/ShownText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kestra::screen {

std::unique_ptr<TextScreen> TerminalScreen::open(int fd, NamesCharset::Ask charset)
{
    std::unique_ptr<Terminal> terminal = Terminal::open(fd);
    if (!terminal) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<TextScreen>(new TerminalScreen(std::move(terminal), charset));
}

// row_ reads the member terminal_, as the parameter is empty by then; this needs terminal_
// declared before row_.
TerminalScreen::TerminalScreen(std::unique_ptr<Terminal> terminal, NamesCharset::Ask charset)
    : terminal_(std::move(terminal))
    , charset_(charset)
    , row_(terminal_->height())
{
    // Column 1 is the start of the cursor's row, wherever on it the cursor stands.
    terminal_->moveToColumn(1);
}

TerminalScreen::~TerminalScreen()
{
    terminal_->resetAttributes();
}

std::int16_t TerminalScreen::_gettextcolor()
{
    return textColour_;
}

std::int16_t TerminalScreen::_settextcolor(std::int16_t colour)
{
    const std::int16_t previous = textColour_;
    textColour_ = static_cast<std::int16_t>(colour & 15);
    // Once false, this stays false until applyColours sends; setting the same colour again costs
    // no output.
    coloursSent_ = coloursSent_ && textColour_ == previous;
    return previous;
}

std::int32_t TerminalScreen::_getbkcolor()
{
    return backColour_;
}

std::int32_t TerminalScreen::_setbkcolor(std::int32_t colour)
{
    const std::int32_t previous = backColour_;
    backColour_ = colour & 7;
    coloursSent_ = coloursSent_ && backColour_ == previous;
    return previous;
}

rccoord TerminalScreen::_gettextposition()
{
    // After a full row on a terminal of 80 columns, column_ is 81 and 80 is reported.
    return {static_cast<std::int16_t>(row_), static_cast<std::int16_t>(std::min(column_, terminal_->width()))};
}

rccoord TerminalScreen::_settextposition(std::int16_t row, std::int16_t column)
{
    const rccoord previous = _gettextposition();
    moveToRow(std::clamp<int>(row, topRow(), terminal_->height()));
    column_ = std::clamp<int>(column, 1, terminal_->width());
    terminal_->moveToColumn(column_);
    return previous;
}

void TerminalScreen::_outtext(const char* text)
{
    std::string_view rest(text, std::strlen(text));
    const ShownCharset charset = charset_.forText(rest);
    while (!rest.empty()) {
        const ShownCharacter shown = nextShownCharacter(rest, charset);
        rest.remove_prefix(shown.consumed);
        if (shown.lineFeed) {
            nextRow();
            continue;
        }
        // A character that does not fit in what is left of the row begins the next one, as a
        // terminal puts a wide character there.
        if (shown.columns > 0 && column_ > 1 && column_ + shown.columns - 1 > terminal_->width()) {
            // At width 80 and column 80, a two-column character wraps, as 80 + 2 - 1 is 81, while
            // a one-column character fits and leaves column_ at 81. Characters of no width stay on
            // the full row.
            nextRow();
        }
        applyColours();
        terminal_->send(shown.bytes, shown.length);
        column_ += shown.columns;
    }
}

void TerminalScreen::_scrolltextwindow(std::int16_t lines)
{
    if (lines <= 0) {
        return;
    }
    const int row = row_;
    // A line feed scrolls only from the bottom row; the cursor returns afterwards to the same row
    // number, not to the same text.
    moveToRow(terminal_->height());
    for (std::int16_t i = 0; i < lines; ++i) {
        scrollOnce();
    }
    moveToRow(row);
    terminal_->moveToColumn(std::min(column_, terminal_->width()));
}

NamesCharset TerminalScreen::namesCharset() const
{
    return charset_;
}

videoconfig* TerminalScreen::_getvideoconfig(videoconfig* config)
{
    config->numtextrows = static_cast<std::int16_t>(terminal_->height());
    config->numtextcols = static_cast<std::int16_t>(terminal_->width());
    config->numcolors = 16;
    return config;
}

int TerminalScreen::topRow() const
{
    return terminal_->height() - reached_;
}

void TerminalScreen::moveToRow(int row)
{
    // Rows between the top one reached and the bottom one are all on the terminal: a line feed
    // among them only moves down.
    if (row < row_) {
        terminal_->moveUp(row_ - row);
    } else if (row > row_) {
        terminal_->moveDown(row - row_);
    }
    row_ = row;
}

void TerminalScreen::scrollOnce()
{
    // Attributes are reset before the line feed so that the incoming row does not take the current
    // background; the next character then needs its colours sent again.
    terminal_->resetAttributes();
    coloursSent_ = false;
    terminal_->moveDown(1);
    // The cap keeps topRow() at 1 or more: with 24 rows, reached_ stops at 23.
    reached_ = std::min(reached_ + 1, terminal_->height() - 1);
}

void TerminalScreen::nextRow()
{
    if (row_ < terminal_->height()) {
        moveToRow(row_ + 1);
    } else {
        scrollOnce();
    }
    column_ = 1;
    terminal_->moveToColumn(column_);
}

void TerminalScreen::applyColours()
{
    // Sent lazily: the report sets colours for every row, often to the ones already in force.
    if (coloursSent_) {
        return;
    }
    terminal_->setColours(terminalTextColour(textColour_, terminal_->colourCount()), terminalBackColour(backColour_));
    coloursSent_ = true;
}

} // namespace kestra::screen
