#pragma once

#include "dos/TextScreen.h"
#include "platform/screen/PcPalette.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct term; // terminfo's TERMINAL

namespace kestra::screen {

struct TerminfoLibrary;

// A terminal device described by terminfo ($TERM): the control sequences the screen sends and
// its answer to the cursor position query. Output is gathered and sent by flush. One at a time:
// terminfo keeps the current terminal process-wide.
class Terminal {
public:
    // The terminal on fd (owned from here on), or nullptr when it is no terminal, terminfo cannot
    // be loaded or gives it no cursor addressing, colours or position query.
    static std::unique_ptr<Terminal> open(int fd);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int height() const { return height_; }
    // Columns that can be written without the terminal wrapping on its own.
    int width() const { return width_; }
    int colourCount() const { return colourCount_; }
    bool readsUtf8() const { return readsUtf8_; }

    // Asks for the cursor position and waits at most timeout for the answer; input is read raw
    // and unechoed only while waiting, then the terminal's modes are put back.
    std::optional<rccoord> queryCursorPosition(std::chrono::milliseconds timeout);

    void moveTo(int row, int column); // from 1
    void setColours(TerminalColour text, int back);
    void resetAttributes();
    // Scrolls the screen up one row, the cursor on the bottom row.
    void scrollAtBottom();
    void send(const char* bytes, std::size_t length);
    void flush();

private:
    Terminal(int fd, const TerminfoLibrary& terminfo, term* description);
    void sendCapability(const char* sequence);

    int fd_;
    const TerminfoLibrary& terminfo_;
    term* description_;
    int height_ = 0;
    int width_ = 0;
    int colourCount_ = 0;
    bool readsUtf8_ = false;
    const char* cursorAddress_ = nullptr;
    const char* textColour_ = nullptr; // setaf
    const char* backColour_ = nullptr; // setab
    const char* bold_ = nullptr;
    const char* plain_ = nullptr;      // sgr0
    const char* defaultPair_ = nullptr; // op
    const char* scrollForward_ = nullptr;
    const char* positionQuery_ = nullptr;
    std::string output_;
};

} // namespace kestra::screen
