#include "RunProgram.h"
#include "TmuxPane.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestra::testing {
namespace {

// The plain report's lines on this machine, the caption first; trailing blanks removed.
std::vector<std::string> plainLines()
{
    std::stringstream report(runWithoutTerminal(KESTDOS_PROGRAM, {"/T"}).output);
    std::vector<std::string> lines;
    std::string line;
    std::getline(report, line);
    while (std::getline(report, line)) {
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
}

std::string textOf(const std::vector<PaneCell>& row)
{
    std::string text;
    for (const PaneCell& cell : row) {
        text += cell.character;
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// 'g' light grey on blue, 'W' bright white on blue, 'Y' yellow on blue, 'c' bright white on
// black, '.' the terminal's defaults; up to the row's last character.
std::string coloursOf(const std::vector<PaneCell>& row)
{
    std::string map;
    for (const PaneCell& cell : row) {
        const int pair = cell.colour * 100 + cell.backColour;
        map += pair == 704 ? 'g' : pair == 1504 ? 'W' : pair == 1104 ? 'Y' : pair == 1500 ? 'c' : pair == -101 ? '.' : '?';
    }
    return map.substr(0, textOf(row).size());
}

// Figures move between two runs (the machine writes to its disks): digits and commas, and the
// columns of the plain report's ">" marks, are left out of the comparison.
std::string withoutFigures(std::string text, const std::string& plain)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((i < plain.size() && plain[i] == '>') || (text[i] >= '0' && text[i] <= '9') || text[i] == ',') {
            text[i] = '#';
        }
    }
    return text;
}

// The colours a report row must show, from its plain text.
std::string expectedColours(const std::string& plain, std::size_t length)
{
    std::string map(length, 'g');
    const auto paint = [&](std::size_t from, std::size_t to, char letter) {
        for (std::size_t i = from; i <= to && i < length; ++i) {
            map[i] = letter;
        }
    };
    const bool driveLine = plain.size() > 3 && plain[3] == ':' && plain[2] >= 'C' && plain[2] <= 'Z';
    const bool totalsLine = plain.find("total of") != std::string::npos;
    if (driveLine) {
        const bool largest = plain[6] == '>';
        const bool mostFree = plain[21] == '>';
        paint(6, largest ? 19 : 11, largest ? 'Y' : 'W');
        paint(21, mostFree ? 34 : 26, mostFree ? 'Y' : 'W');
        if (largest || mostFree) {
            paint(2, 3, 'Y');
        }
    } else if (totalsLine) {
        paint(6, 11, 'W');
        paint(21, 26, 'W');
        if (plain.find("grand total") != std::string::npos) {
            paint(39, 75, 'Y');
        }
    }
    return map;
}

// The report's rows from the caption's row on: the caption words from column 21 in bright white
// on black, then every plain text (marks aside) in its colours.
void expectReportRows(const std::vector<std::vector<PaneCell>>& rows, std::size_t captionRow,
                      const std::vector<std::string>& plain)
{
    ASSERT_GE(rows.size(), captionRow + plain.size() - 1);
    const std::string words = plain[0].substr(19);
    EXPECT_EQ(textOf(rows[captionRow - 1]), std::string(20, ' ') + words);
    EXPECT_EQ(coloursOf(rows[captionRow - 1]).substr(20), std::string(words.size(), 'c'));
    for (std::size_t i = 1; i < plain.size(); ++i) {
        const std::vector<PaneCell>& row = rows[captionRow - 1 + i];
        EXPECT_EQ(withoutFigures(textOf(row), plain[i]), withoutFigures(plain[i], plain[i])) << "row " << captionRow + i;
        EXPECT_EQ(coloursOf(row), expectedColours(plain[i], textOf(row).size())) << "row " << captionRow + i;
    }
}

std::string printLines(int count)
{
    return "i=1; while [ $i -le " + std::to_string(count) + " ]; do echo \"line $i\"; i=$((i+1)); done\n";
}

class TerminalReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null") != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
        plain = plainLines();
        ASSERT_GE(plain.size(), 8u);
    }
    std::vector<std::string> plain;
    const std::string kestdos = quoted(KESTDOS_PROGRAM);
};

TEST_F(TerminalReport, WritesTheRowsInColourWhereTheCursorStands)
{
    TmuxPane pane(25, 80, kestdos);
    ASSERT_TRUE(pane.finished());
    expectReportRows(pane.capture(), 1, plain);
    EXPECT_EQ(pane.cursor(), std::make_pair(static_cast<int>(plain.size()) + 1, 1));
}

TEST_F(TerminalReport, StartedOnTheBottomRowScrollsForEveryLaterRow)
{
    TmuxPane pane(25, 80, printLines(30) + kestdos);
    ASSERT_TRUE(pane.finished());
    const auto rows = pane.capture();
    const std::size_t captionRow = 25 - plain.size();
    expectReportRows(rows, captionRow, plain);
    // What stood above the cursor is still there, moved up; nothing was cleared.
    EXPECT_EQ(textOf(rows[captionRow - 2]), "line 30");
    EXPECT_EQ(pane.cursor(), std::make_pair(25, 1));
}

TEST_F(TerminalReport, OnAFiftyRowScreenScrollsOnlyAtRowFifty)
{
    TmuxPane top(50, 80, kestdos);
    ASSERT_TRUE(top.finished());
    expectReportRows(top.capture(), 1, plain);

    TmuxPane low(50, 80, printLines(44) + kestdos);
    ASSERT_TRUE(low.finished());
    const std::size_t needed = 45 + plain.size();
    const std::size_t scrolls = needed > 50 ? needed - 50 : 0;
    const auto rows = low.capture();
    expectReportRows(rows, 45 - scrolls, plain);
    EXPECT_EQ(textOf(rows[45 - scrolls - 2]), "line 44");
    EXPECT_EQ(low.cursor().first, static_cast<int>(needed - scrolls));
}

TEST_F(TerminalReport, ReachesTheScreenWhenStandardOutputIsRedirected)
{
    TmuxPane pane(25, 80, kestdos + " > out.txt; wc -c < out.txt > size.txt");
    ASSERT_TRUE(pane.finished());
    expectReportRows(pane.capture(), 1, plain);
    EXPECT_EQ(outputOf("cat " + quoted(pane.directory()) + "/size.txt"), "0\n");
}

TEST_F(TerminalReport, WritesPlainTextWithMarksAndNoColoursWithT)
{
    TmuxPane pane(25, 80, kestdos + " /T");
    ASSERT_TRUE(pane.finished());
    const auto rows = pane.capture();
    ASSERT_GE(rows.size(), plain.size() + 1);
    EXPECT_EQ(textOf(rows[0]), "");
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(withoutFigures(textOf(rows[i + 1]), plain[i]), withoutFigures(plain[i], plain[i]));
        EXPECT_EQ(coloursOf(rows[i + 1]), std::string(textOf(rows[i + 1]).size(), '.'));
    }
    // The cursor stays just after the footer.
    EXPECT_EQ(pane.cursor(), std::make_pair(static_cast<int>(plain.size()) + 1,
                                            static_cast<int>(plain.back().size()) + 1));
}

// A terminal that cannot place the cursor or colour the text gets the plain report.
TEST_F(TerminalReport, FallsBackToPlainTextWithoutCursorAddressing)
{
    TmuxPane pane(25, 80, "TERM=dumb " + kestdos);
    ASSERT_TRUE(pane.finished());
    const auto rows = pane.capture();
    ASSERT_GE(rows.size(), plain.size() + 1);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(withoutFigures(textOf(rows[i + 1]), plain[i]), withoutFigures(plain[i], plain[i]));
        EXPECT_EQ(coloursOf(rows[i + 1]), std::string(textOf(rows[i + 1]).size(), '.'));
    }
}

} // namespace
} // namespace kestra::testing
