/*
 * Checks that a cursor position report, ESC [ row ; column R, is found in terminal input that may
 * hold other keys, and that incomplete or out-of-range reports yield no value.
 */
#include "platform/screen/PositionReport.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra::screen {
namespace {

struct ReportCase {
    std::string reply;
    bool found;
    std::int16_t row;
    std::int16_t col;
};

class PositionReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(PositionReport, ReadsTheAnswer)
{
    const ReportCase& c = GetParam();
    const auto position = parsePositionReport(c.reply);
    // Stops the case here on a mismatch, so an empty optional is not dereferenced below.
    ASSERT_EQ(position.has_value(), c.found);
    if (c.found) {
        EXPECT_EQ(position->row, c.row);
        EXPECT_EQ(position->col, c.col);
    }
}

// Rows count from 1, so 0 is refused, and 99999 exceeds the 32767 a 16-bit row can hold.
INSTANTIATE_TEST_SUITE_P(Answers, PositionReport,
    ::testing::Values(ReportCase{"\x1b[1;1R", true, 1, 1}, ReportCase{"\x1b[25;80R", true, 25, 80},
                      ReportCase{"ls\x1b[12;3R", true, 12, 3},          // typed ahead
                      ReportCase{"\x1b[A\x1b[7;9R", true, 7, 9},        // a key's sequence first
                      ReportCase{"\x1b[12;3", false, 0, 0},             // not finished
                      ReportCase{"\x1b[;3R", false, 0, 0}, ReportCase{"\x1b[0;3R", false, 0, 0},
                      ReportCase{"\x1b[12R", false, 0, 0}, ReportCase{"\x1b[99999;1R", false, 0, 0},
                      ReportCase{"", false, 0, 0}, ReportCase{"12;3R", false, 0, 0}));

} // namespace
} // namespace kestra::screen
