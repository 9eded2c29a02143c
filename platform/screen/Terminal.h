#pragma once

#include "platform/screen/PcPalette.h"

#include <cstddef>
#include <memory>
#include <string>

struct term; // terminfo's TERMINAL

namespace kestra::screen {

struct TerminfoLibrary;

// A terminal device described by terminfo ($TERM): the control sequences the screen sends.
// It is asked nothing: every move is relative to where its cursor stands. Output is gathered
// and sent by flush. One at a time: terminfo keeps the current terminal process-wide.
class Terminal {
public:
    // The terminal on fd (owned from here on), or nullptr when it is no terminal, terminfo cannot
    // be loaded or gives it no way to move the cursor up and across, or no colours.
    static std::unique_ptr<Terminal> open(int fd);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int height() const { return height_; }
    // Columns that can be written without the terminal wrapping on its own.
    int width() const { return width_; }
    int colourCount() const { return colourCount_; }

    void moveUp(int rows);
    // Line feeds: on the bottom row each scrolls the screen up.
    void moveDown(int rows);
    // To column (from 1) of the cursor's row, from the row's start.
    void moveToColumn(int column);
    void setColours(TerminalColour text, int back);
    void resetAttributes();
    void send(const char* bytes, std::size_t length);
    void flush();

private:
    Terminal(int fd, const TerminfoLibrary& terminfo, term* description);
    void sendCapability(const char* sequence);
    // The parameterised sequence for count, else the single step count times.
    void repeat(const char* many, const char* one, int count);

    int fd_;
    const TerminfoLibrary& terminfo_;
    term* description_;
    int height_ = 0;
    int width_ = 0;
    int colourCount_ = 0;
    const char* up_ = nullptr;         // cuu
    const char* upOne_ = nullptr;      // cuu1
    const char* forward_ = nullptr;    // cuf
    const char* forwardOne_ = nullptr; // cuf1
    const char* rowStart_ = nullptr;   // cr
    const char* textColour_ = nullptr; // setaf
    const char* backColour_ = nullptr; // setab
    const char* bold_ = nullptr;
    const char* plain_ = nullptr;       // sgr0
    const char* defaultPair_ = nullptr; // op
    std::string output_;
};

} // namespace kestra::screen
