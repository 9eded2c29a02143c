/*
 * Checks which characters putLine leaves in a row, in which colours, and that the screen ends up
 * in the colours saved in the survey. Each case of one table runs on a fresh screen in memory, and
 * row 2 is compared with the text and the colour map the case expects.
 */
#include "RecordingScreen.h"

#include "app/StoredTables.h"
#include "dos/PutLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestra::testing {
namespace {

struct PutLineCase {
    const char* name;
    std::string text;
    std::uint16_t mode;
    // Counted from 0 in the text as passed, its line feed included: start 1 and length 2 on abcdef
    // colour b and c.
    std::uint16_t hiStart;
    std::uint16_t hiLength;
    std::string shown;   // row 2 afterwards
    std::string colours; // its colours, as RecordingScreen::coloursOf gives them
};

void PrintTo(const PutLineCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class PutLine : public ::testing::TestWithParam<PutLineCase> {
protected:
    PutLine()
    {
        // The test expects the screen back in these two colours after the call.
        survey.savedTextColour = 7;
        survey.savedBackColour = 0;
    }
    std::unique_ptr<MessageTable> table = std::make_unique<MessageTable>(textEditionStoredTable);
    DosSurvey survey{*table};
};

TEST_P(PutLine, WritesTheTextAndItsHighlight)
{
    const PutLineCase& c = GetParam();
    RecordingScreen screen(25, 80, 1);
    // Colours 7 on 1 appear as g in the map, the highlight's 14 on 1 as Y.
    putLine(screen, survey, c.text.c_str(), 7, 1, 1, c.mode, c.hiStart, c.hiLength, 14, 1);
    EXPECT_EQ(screen.textOf(2), c.shown);
    EXPECT_EQ(screen.coloursOf(2), c.colours);
    EXPECT_EQ(screen._gettextcolor(), 7);
    EXPECT_EQ(screen._getbkcolor(), 0);
}

// Longer than the 80 columns of the screen, so row 2 holds the first 80 characters and the last of
// them lies outside the 79 highlighted ones.
const std::string hundred(100, 'x');

INSTANTIATE_TEST_SUITE_P(
    Modes, PutLine,
    ::testing::Values(PutLineCase{"TextWithoutItsLineFeed", "\nabcdef", putText, 0, 0, "abcdef", "gggggg"},
                      PutLineCase{"TextAndHighlight", "abcdef", putTextAndHighlight, 1, 2, "abcdef", "gYYggg"},
                      PutLineCase{"HighlightAlone", "abcdef", putHighlight, 3, 2, "   de", "...YY"},
                      PutLineCase{"HighlightCutAtTheTextsEnd", "abcdef", putHighlight, 4, 9, "    ef", "....YY"},
                      PutLineCase{"NothingPastTheTextsEnd", "abc", putHighlight, 5, 3, "", ""},
                      // A text with its line feed: index n stands in column n + 1.
                      PutLineCase{"HighlightOfACaption", "\n  Fig", putHighlight, 3, 9, "   Fig", "...YYY"},
                      // Written over two rows; the highlight from the first row on, cut to 79 characters.
                      PutLineCase{"AtMost79Characters", hundred, putTextAndHighlight, 0, 100, hundred.substr(0, 80),
                                  std::string(79, 'Y') + "g"}),
    [](const auto& each) { return std::string(each.param.name); });

} // namespace
} // namespace kestra::testing
