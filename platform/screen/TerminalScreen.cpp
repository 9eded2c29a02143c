#include "platform/screen/TerminalScreen.h"

#include "platform/screen/ShownCharacter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kestra::screen {

std::unique_ptr<TextScreen> TerminalScreen::open(int fd, std::chrono::milliseconds answerTimeout)
{
    std::unique_ptr<Terminal> terminal = Terminal::open(fd);
    if (!terminal) {
        return nullptr;
    }
    const std::optional<rccoord> cursor = terminal->queryCursorPosition(answerTimeout);
    if (!cursor) {
        return nullptr;
    }
    return std::unique_ptr<TextScreen>(new TerminalScreen(std::move(terminal), *cursor));
}

TerminalScreen::TerminalScreen(std::unique_ptr<Terminal> terminal, rccoord cursor)
    : terminal_(std::move(terminal))
    , row_(std::clamp<int>(cursor.row, 1, terminal_->height()))
    , column_(std::clamp<int>(cursor.col, 1, terminal_->width()))
{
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
    return {static_cast<std::int16_t>(row_), static_cast<std::int16_t>(std::min(column_, terminal_->width()))};
}

rccoord TerminalScreen::_settextposition(std::int16_t row, std::int16_t column)
{
    const rccoord previous = _gettextposition();
    row_ = std::clamp<int>(row, 1, terminal_->height());
    column_ = std::clamp<int>(column, 1, terminal_->width());
    terminal_->moveTo(row_, column_);
    return previous;
}

void TerminalScreen::_outtext(const char* text)
{
    std::string_view rest(text, std::strlen(text));
    while (!rest.empty()) {
        const ShownCharacter shown = nextShownCharacter(rest, terminal_->readsUtf8());
        rest.remove_prefix(shown.consumed);
        if (shown.lineFeed) {
            nextRow();
            continue;
        }
        if (column_ > terminal_->width()) {
            nextRow();
        }
        applyColours();
        terminal_->send(shown.bytes, shown.length);
        ++column_;
    }
}

void TerminalScreen::_scrolltextwindow(std::int16_t lines)
{
    if (lines <= 0) {
        return;
    }
    for (std::int16_t i = 0; i < lines; ++i) {
        // The row that comes in takes the attributes in force; it is to be blank.
        terminal_->resetAttributes();
        coloursSent_ = false;
        terminal_->scrollAtBottom();
    }
    terminal_->moveTo(row_, std::min(column_, terminal_->width()));
}

videoconfig* TerminalScreen::_getvideoconfig(videoconfig* config)
{
    config->numtextrows = static_cast<std::int16_t>(terminal_->height());
    config->numtextcols = static_cast<std::int16_t>(terminal_->width());
    config->numcolors = 16;
    return config;
}

void TerminalScreen::nextRow()
{
    if (row_ < terminal_->height()) {
        ++row_;
    } else {
        terminal_->resetAttributes();
        coloursSent_ = false;
        terminal_->scrollAtBottom();
    }
    column_ = 1;
    terminal_->moveTo(row_, column_);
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
