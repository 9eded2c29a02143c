#pragma once

#include "dos/TextScreen.h"
#include "platform/screen/LocaleCharset.h"
#include "platform/screen/Terminal.h"

#include <memory>

namespace kestra::screen {

// The text screen on a terminal that is asked nothing. The terminal's cursor is taken to stand
// on the bottom row, at its start: what lies below it is not known, and above it the screen
// reaches only the rows it has come down since, so it never moves onto rows it did not pass and
// never waits for an answer or reads the user's keys. It moves by relative sequences and scrolls
// by line feeds, which on a terminal whose cursor stands higher just move down. It changes no
// mode and clears nothing; on destruction the terminal's own attributes are put back.
class TerminalScreen final : public TextScreen {
public:
    // The screen of the terminal on fd (owned from here on), or nullptr when there is none to
    // draw on in colour. charset tells how the terminal takes names beyond ASCII.
    static std::unique_ptr<TextScreen> open(int fd, NamesCharset::Ask charset = localeCharset);
    ~TerminalScreen() override;

    std::int16_t _gettextcolor() override;
    std::int16_t _settextcolor(std::int16_t colour) override;
    std::int32_t _getbkcolor() override;
    std::int32_t _setbkcolor(std::int32_t colour) override;
    rccoord _gettextposition() override;
    // Rows above the ones the screen has reached are moved to the highest it has.
    rccoord _settextposition(std::int16_t row, std::int16_t column) override;
    void _outtext(const char* text) override;
    void _scrolltextwindow(std::int16_t lines) override;
    videoconfig* _getvideoconfig(videoconfig* config) override;
    NamesCharset namesCharset() const override;

private:
    TerminalScreen(std::unique_ptr<Terminal> terminal, NamesCharset::Ask charset);
    int topRow() const;
    void moveToRow(int row);
    // A line feed on the bottom row: the row that comes in is to be blank.
    void scrollOnce();
    void nextRow();
    void applyColours();

    std::unique_ptr<Terminal> terminal_;
    NamesCharset charset_;
    int row_;
    int column_ = 1;  // past the last column while a full row waits to wrap
    int reached_ = 0; // rows above the bottom one that the screen has come down from
    std::int16_t textColour_ = defaultTextColour;
    std::int32_t backColour_ = defaultBackColour;
    bool coloursSent_ = false;
};

} // namespace kestra::screen
