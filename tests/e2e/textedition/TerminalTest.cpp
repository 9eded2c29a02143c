#include "TmuxPane.h"
#include "tests/support/CharacterSet.h"
#include "tests/support/RunProgram.h"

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
// black, '.' the terminal's defaults.
char letterOf(const PaneCell& cell)
{
    const int pair = cell.colour * 100 + cell.backColour;
    return pair == 704 ? 'g' : pair == 1504 ? 'W' : pair == 1104 ? 'Y' : pair == 1500 ? 'c' : pair == -101 ? '.' : '?';
}

// The colour letters of a row's cells, up to its last character.
std::string coloursOf(const std::vector<PaneCell>& row)
{
    std::string map;
    std::size_t shown = 0;
    for (const PaneCell& cell : row) {
        map += letterOf(cell);
        if (cell.character != " ") {
            shown = map.size();
        }
    }
    return map.substr(0, shown);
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
        EXPECT_EQ(withoutFigures(textOf(row), plain[i]), withoutFigures(plain[i], plain[i]))
            << "row " << captionRow + i;
        EXPECT_EQ(coloursOf(row), expectedColours(plain[i], textOf(row).size())) << "row " << captionRow + i;
    }
}

std::string printLines(int count)
{
    return "i=1; while [ $i -le " + std::to_string(count) + " ]; do echo \"line $i\"; i=$((i+1)); done\n";
}

class TerminalReport : public ::testing::Test {
protected:
    // Panes are read in the character set they run in.
    const CharacterSet utf8{"C.UTF-8"};

    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null") != 0) {
            FAIL() << "tmux is not installed";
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
    EXPECT_EQ(pane.cursor(),
              std::make_pair(static_cast<int>(plain.size()) + 1, static_cast<int>(plain.back().size()) + 1));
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

// Keys typed ahead of the report are the next program's: nothing reads them away.
TEST_F(TerminalReport, ACommandTypedAheadStillRunsAfterTheReport)
{
    TmuxPane pane(25, 80, "$KESTRA_TMUX wait-for typed\n" + kestdos + "\nIFS= read -r typed && eval \"$typed\"",
                  [](TmuxPane& running) {
                      running.typeLine("echo typed ahead > ran.txt");
                      running.signal("typed");
                  });
    ASSERT_TRUE(pane.finished()) << "the typed command never reached the shell";
    EXPECT_EQ(outputOf("cat " + quoted(pane.directory()) + "/ran.txt"), "typed ahead\n");
    // The terminal echoed the keys as they came; the report follows them.
    const auto rows = pane.capture();
    EXPECT_EQ(textOf(rows[0]), "echo typed ahead > ran.txt");
    expectReportRows(rows, 2, plain);
}

// The rows a screen of width shows for a row of a wider one: its cells in turn, digits and
// commas left out as withoutFigures does.
std::vector<std::pair<std::string, std::string>> rewrapped(const std::vector<PaneCell>& row, std::size_t width)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t from = 0; from < std::max<std::size_t>(row.size(), 1); from += width) {
        std::vector<PaneCell> part(row.begin() + static_cast<std::ptrdiff_t>(std::min(from, row.size())),
                                   row.begin() + static_cast<std::ptrdiff_t>(std::min(from + width, row.size())));
        rows.emplace_back(withoutFigures(textOf(part), ""), coloursOf(part));
    }
    return rows;
}

// Narrower than its lines, the terminal shows each row wrapped onto the rows below: every
// highlight stays over its own characters, and what the shell left on the cursor's row stays.
TEST_F(TerminalReport, OnATwentyColumnTerminalShowsTheRowsWrapped)
{
    TmuxPane wide(25, 80, "printf '$ ok'; " + kestdos);
    TmuxPane narrow(25, 20, printLines(30) + "printf '$ ok'; " + kestdos);
    ASSERT_TRUE(wide.finished());
    ASSERT_TRUE(narrow.finished());
    std::vector<std::pair<std::string, std::string>> expected;
    const auto wideRows = wide.capture();
    for (std::size_t row = 0; row < plain.size(); ++row) {
        for (const auto& each : rewrapped(wideRows[row], 20)) {
            expected.push_back(each);
        }
    }
    // From the bottom row: the report scrolled its first rows into the pane's history.
    const auto rows = narrow.capture(true);
    std::size_t first = 0;
    while (first < rows.size() && textOf(rows[first]) != "line 30") {
        ++first;
    }
    ASSERT_LT(first + expected.size(), rows.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::vector<PaneCell>& row = rows[first + 1 + i];
        EXPECT_EQ(withoutFigures(textOf(row), ""), expected[i].first) << "row " << i;
        EXPECT_EQ(coloursOf(row), expected[i].second) << "row " << i;
    }
    EXPECT_EQ(narrow.cursor(), std::make_pair(25, 1));
}

} // namespace
} // namespace kestra::testing
