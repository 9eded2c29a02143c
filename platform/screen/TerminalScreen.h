#pragma once

#include "dos/TextScreen.h"
#include "platform/screen/Terminal.h"

#include <chrono>
#include <memory>

namespace kestra::screen {

// How long the screen waits for the terminal to report its cursor before it gives up on it.
inline constexpr std::chrono::milliseconds positionAnswerTimeout{500};

// The text screen on a terminal: it starts where the terminal's cursor stands, in the library's
// default colours, changes no mode and clears nothing. On destruction the terminal's own
// attributes are put back.
class TerminalScreen final : public TextScreen {
public:
    // The screen of the terminal on fd (owned from here on), or nullptr when there is none to
    // draw on in colour.
    static std::unique_ptr<TextScreen> open(int fd, std::chrono::milliseconds answerTimeout = positionAnswerTimeout);
    ~TerminalScreen() override;

    std::int16_t _gettextcolor() override;
    std::int16_t _settextcolor(std::int16_t colour) override;
    std::int32_t _getbkcolor() override;
    std::int32_t _setbkcolor(std::int32_t colour) override;
    rccoord _gettextposition() override;
    rccoord _settextposition(std::int16_t row, std::int16_t column) override;
    void _outtext(const char* text) override;
    void _scrolltextwindow(std::int16_t lines) override;
    videoconfig* _getvideoconfig(videoconfig* config) override;

private:
    TerminalScreen(std::unique_ptr<Terminal> terminal, rccoord cursor);
    void nextRow();
    void applyColours();

    std::unique_ptr<Terminal> terminal_;
    int row_;
    int column_; // one past the last column while a full row waits to wrap
    std::int16_t textColour_ = defaultTextColour;
    std::int32_t backColour_ = defaultBackColour;
    bool coloursSent_ = false;
};

} // namespace kestra::screen
