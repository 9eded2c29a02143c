/*
 * Checks the mapping of PC text attributes to terminal colour numbers, where blue and red trade
 * places (PC bit 1 is blue and 4 is red, the terminal's the reverse) and green stays.
 */
#include "platform/screen/PcPalette.h"

#include <gtest/gtest.h>

namespace kestra::screen {
namespace {

struct TextCase {
    std::int16_t pc;
    int colourCount;
    int number;
    bool bold;
};

class TextColour : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextColour, MapsOntoTheTerminalsColours)
{
    const TextCase& c = GetParam();
    const TerminalColour colour = terminalTextColour(c.pc, c.colourCount);
    EXPECT_EQ(colour.number, c.number);
    EXPECT_EQ(colour.bold, c.bold);
}

// PC 14 is 8 + 6; swapping the bits of 6 gives 3, so it becomes 11 with 16 or more colours, and 3
// in bold with 8.
INSTANTIATE_TEST_SUITE_P(PcPalette, TextColour,
                         ::testing::Values(TextCase{0, 8, 0, false}, TextCase{1, 8, 4, false}, TextCase{2, 8, 2, false},
                                           TextCase{3, 8, 6, false}, TextCase{4, 8, 1, false}, TextCase{5, 8, 5, false},
                                           TextCase{6, 8, 3, false}, TextCase{7, 8, 7, false},
                                           // Bright: the 16-colour numbers where the terminal has them, else bold.
                                           TextCase{14, 256, 11, false}, TextCase{15, 16, 15, false},
                                           TextCase{9, 16, 12, false}, TextCase{14, 8, 3, true},
                                           TextCase{15, 8, 7, true}, TextCase{7, 256, 7, false}));

TEST(PcPalette, BackColoursUseTheDarkHalf)
{
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (std::int32_t pc = 0; pc < 8; ++pc) {
        // The brightness bit is dropped for backgrounds: PC 6 and 14 both give 3.
        EXPECT_EQ(terminalBackColour(pc), expected[pc]) << pc;
        EXPECT_EQ(terminalBackColour(pc + 8), expected[pc]) << pc + 8;
    }
}

} // namespace
} // namespace kestra::screen
