#pragma once

#include <cstdint>

namespace kestra::screen {

// A colour as a terminal's setaf/setab number, with bold standing in for brightness where the
// terminal has only 8 colours.
struct TerminalColour {
    int number = 0;
    bool bold = false;
};

// PC text colour 0 to 15 on a terminal with colourCount colours (8 or more).
TerminalColour terminalTextColour(std::int16_t pcColour, int colourCount);

// PC background colour 0 to 7; the bright half of the palette falls back to its dark twin.
int terminalBackColour(std::int32_t pcColour);

} // namespace kestra::screen
