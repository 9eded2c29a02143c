#include "platform/screen/PcPalette.h"

namespace kestra::screen {
namespace {

// The PC orders blue, green, red as bits 0, 1, 2; ANSI orders red, green, blue.
constexpr int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int brightOffset = 8;

} // namespace

TerminalColour terminalTextColour(std::int16_t pcColour, int colourCount)
{
    const int base = ansiOfPc[pcColour & 7];
    const bool bright = (pcColour & brightOffset) != 0;
    if (!bright) {
        return {base, false};
    }
    if (colourCount >= 16) {
        return {base + brightOffset, false};
    }
    return {base, true};
}

int terminalBackColour(std::int32_t pcColour)
{
    return ansiOfPc[pcColour & 7];
}

} // namespace kestra::screen
