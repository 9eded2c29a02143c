#include "FakeDrives.h"
#include "RecordingScreen.h"
#include "tests/support/CharacterSet.h"

#include "dos/TextReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kestra::testing {
namespace {

// C: has the largest capacity, D: the most free space.
const std::vector<FakeDrive> separateDrives = {
    {'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 8, 512, 1'000'000, 100'000},
    {'D', 'L', "XFS", "HOME        Ser.# 0000:0042", 8, 512, 500'000, 400'000},
    {'F', 'R', "NETWORK", "//nas/media", 8, 512, 2'000'000, 1'500'000},
};

// The plain report's texts, the unit caption first; trailing blanks removed.
std::vector<std::string> plainLines(const std::vector<FakeDrive>& drives, FakeOptions options)
{
    FakeSurvey fake(drives, options);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* output = open_memstream(&buffer, &size);
    fillReport(fake.survey, fake.math, nullptr, output);
    std::fclose(output);
    std::stringstream report(std::string(buffer, size));
    std::free(buffer);
    std::vector<std::string> lines;
    std::string line;
    std::getline(report, line); // before the caption's line feed
    while (std::getline(report, line)) {
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
}

// A row's colour letters (see RecordingScreen::coloursOf): light grey on blue over length
// cells, with the spans given.
struct Span {
    int from;
    int to;
    char letter;
};
std::string painted(std::size_t length, std::initializer_list<Span> spans)
{
    std::string map(length, 'g');
    for (const Span& span : spans) {
        for (int column = span.from; column <= span.to; ++column) {
            map[static_cast<std::size_t>(column)] = span.letter;
        }
    }
    return map;
}

// Each row holds the plain text, the ">" marks aside.
void expectRowsShow(const RecordingScreen& screen, int firstRow, const std::vector<std::string>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string expected = texts[i];
        const std::string shown = screen.textOf(firstRow + static_cast<int>(i));
        for (std::size_t column = 0; column < expected.size() && column < shown.size(); ++column) {
            if (expected[column] == '>') {
                expected[column] = shown[column];
            }
        }
        EXPECT_EQ(shown, expected) << "row " << firstRow + static_cast<int>(i);
    }
}

struct ColourRun {
    ColourRun(const std::vector<FakeDrive>& drives, FakeOptions options, int rows, int cursorRow, int columns = 80)
        : utf8("C.UTF-8")
        , fake(drives, options)
        , screen(rows, columns, cursorRow)
    {
    }
    void run() { fillReport(fake.survey, fake.math, &screen, stdout); }

    CharacterSet utf8;
    FakeSurvey fake;
    RecordingScreen screen;
};

constexpr FakeOptions colour{0, 0, 0, 0};

TEST(ColourReport, WritesTheSeparateListsRowByRowFromTheCursor)
{
    ColourRun run(separateDrives, colour, 50, 2);
    run.screen.type(1, "$ kestdos");
    run.screen.type(2, "left alone");
    run.run();
    const std::vector<std::string> lines = plainLines(separateDrives, colour);
    // Caption words from column 21 of the cursor's row, in bright white on black.
    const std::string words = lines[0].substr(19);
    EXPECT_EQ(run.screen.textOf(2), "left alone" + std::string(10, ' ') + words);
    EXPECT_EQ(run.screen.coloursOf(2), std::string(10, 'd') + std::string(10, '.') + std::string(words.size(), 'c'));
    // Heading, captions, ruler, C: D:, separator, local totals, separator, F:, separator,
    // remote totals, separator, grand total, footer: the plain texts, one per row.
    ASSERT_EQ(lines.size(), 1u + 14u);
    expectRowsShow(run.screen, 3, {lines.begin() + 1, lines.end()});
    EXPECT_EQ(run.screen.textOf(17), "");
    EXPECT_EQ(run.screen.scrolls(), 0);
    EXPECT_EQ(run.screen._gettextposition().row, 17);
    EXPECT_EQ(run.screen._gettextposition().col, 1);
}

TEST(ColourReport, ShowsTheLargestDrivesInYellowAndTheFiguresInBrightWhite)
{
    ColourRun run(separateDrives, colour, 50, 1);
    run.run();
    const auto row = [&](int number) { return run.screen.coloursOf(number); };
    // Rows: 1 caption, 2 heading, 3 captions, 4 ruler, then the lists.
    EXPECT_EQ(row(2), painted(run.screen.textOf(2).size(), {}));
    EXPECT_EQ(row(5), painted(79, {{2, 3, 'Y'}, {6, 19, 'Y'}, {21, 26, 'W'}}));               // C: largest capacity
    EXPECT_EQ(row(6), painted(79, {{2, 3, 'Y'}, {6, 11, 'W'}, {21, 34, 'Y'}}));               // D: most free space
    EXPECT_EQ(row(7), painted(79, {}));                                                       // separator
    EXPECT_EQ(row(8), painted(run.screen.textOf(8).size(), {{6, 11, 'W'}, {21, 26, 'W'}}));   // local totals
    EXPECT_EQ(row(10), painted(79, {{6, 11, 'W'}, {21, 26, 'W'}}));                           // F: remote
    EXPECT_EQ(row(12), painted(run.screen.textOf(12).size(), {{6, 11, 'W'}, {21, 26, 'W'}})); // remote totals
    EXPECT_EQ(row(14), painted(76, {{6, 11, 'W'}, {21, 26, 'W'}, {39, 75, 'Y'}}));            // grand total
    EXPECT_EQ(row(15), painted(run.screen.textOf(15).size(), {}));                            // footer
}

TEST(ColourReport, MarksBothFieldsOfADriveThatHoldsBoth)
{
    const std::vector<FakeDrive> drives = {separateDrives[1], separateDrives[2]};
    ColourRun run(drives, colour, 50, 1);
    run.run();
    EXPECT_EQ(run.screen.coloursOf(5), painted(79, {{2, 3, 'Y'}, {6, 19, 'Y'}, {21, 34, 'Y'}}));
}

TEST(ColourReport, WritesASingleListWithoutTotalsBlocks)
{
    const FakeOptions sameList{0, 0, 'S', 0};
    ColourRun run(separateDrives, sameList, 50, 1);
    run.run();
    const std::vector<std::string> lines = plainLines(separateDrives, sameList);
    // Heading, captions, ruler, C: D: F:, separator, grand total, footer.
    ASSERT_EQ(lines.size(), 1u + 9u);
    expectRowsShow(run.screen, 2, {lines.begin() + 1, lines.end()});
    EXPECT_EQ(run.screen.coloursOf(7), painted(79, {{6, 11, 'W'}, {21, 26, 'W'}}));
    EXPECT_EQ(run.screen._gettextposition().row, 11);
}

TEST(ColourReport, StartedOnTheBottomRowScrollsForEveryLaterRow)
{
    ColourRun run(separateDrives, colour, 25, 25);
    run.run();
    const std::vector<std::string> lines = plainLines(separateDrives, colour);
    // 14 rows after the caption's, and one more for the cursor's fresh row.
    EXPECT_EQ(run.screen.scrolls(), 15);
    EXPECT_EQ(run.screen.textOf(25 - 15), std::string(20, ' ') + lines[0].substr(19));
    expectRowsShow(run.screen, 25 - 14, {lines.begin() + 1, lines.end()});
    EXPECT_EQ(run.screen.textOf(25), "");
    EXPECT_EQ(run.screen._gettextposition().row, 25);
}

TEST(ColourReport, OnAFiftyRowScreenScrollsOnlyAtRowFifty)
{
    ColourRun early(separateDrives, colour, 50, 30);
    early.run();
    EXPECT_EQ(early.screen.scrolls(), 0);
    EXPECT_EQ(early.screen._gettextposition().row, 45);
    ColourRun late(separateDrives, colour, 50, 40);
    late.run();
    EXPECT_EQ(late.screen.scrolls(), 5);
    EXPECT_EQ(late.screen._gettextposition().row, 50);
}

TEST(ColourReport, LeavesTheColoursItFoundAndTheCursorOnAFreshRow)
{
    ColourRun run(separateDrives, colour, 50, 1);
    run.screen._settextcolor(3);
    run.screen._setbkcolor(2);
    run.run();
    EXPECT_EQ(run.screen._gettextcolor(), 3);
    EXPECT_EQ(run.screen._getbkcolor(), 2);
    EXPECT_EQ(run.fake.survey.savedTextColour, 3);
    EXPECT_EQ(run.fake.survey.savedBackColour, 2u);
    EXPECT_EQ(run.fake.survey.colourOutput, 1);
    EXPECT_EQ(run.screen._gettextposition().col, 1);
}

// On a screen narrower than the lines, a line continues on the next row; its highlights stay
// over its own characters, and the next line starts below the continuation.
TEST(ColourReport, KeepsTheHighlightsOfAWrappedLineOnItsFirstRow)
{
    ColourRun run(separateDrives, colour, 60, 1, 60);
    run.run();
    const std::vector<std::string> lines = plainLines(separateDrives, colour);
    // Rows: 1 caption, 2 heading, 3-4 captions, 5-6 ruler, 7-8 C:, 9-10 D:.
    const auto stripped = [](const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); };
    EXPECT_EQ(run.screen.textOf(3), stripped(lines[2].substr(0, 60)));
    EXPECT_EQ(run.screen.textOf(4), lines[2].substr(60));
    EXPECT_EQ(run.screen.coloursOf(7), painted(60, {{2, 3, 'Y'}, {6, 19, 'Y'}, {21, 26, 'W'}}));
    EXPECT_EQ(run.screen.coloursOf(8), painted(19, {}));
    EXPECT_EQ(run.screen.coloursOf(9), painted(60, {{2, 3, 'Y'}, {6, 11, 'W'}, {21, 34, 'Y'}}));
    EXPECT_EQ(run.screen.textOf(9).substr(0, 4), "  D:");
}

// A line of 80 characters in 83 bytes fits one row of 80 columns: its highlights stay on it.
TEST(ColourReport, CountsAUtf8CharacterAsOneCell)
{
    const std::vector<FakeDrive> drives = {
        separateDrives[0],
        {'F', 'R', "NETWORK", "//nas/Bj\xc3\xb6rk \xc3\xa5 \xc3\xa6ngel-archive-2026-v1", 8, 512, 1'000, 10}};
    ColourRun run(drives, colour, 25, 1);
    run.run();
    // Rows: 1 caption, 2 heading, 3 captions, 4 ruler, 5 C:, 6-8 local totals block, 9 F:.
    EXPECT_EQ(run.screen.textOf(9).substr(0, 4), "  F:");
    EXPECT_EQ(run.screen.coloursOf(9), painted(80, {{6, 11, 'W'}, {21, 26, 'W'}}));
    EXPECT_EQ(run.screen.textOf(10), "  -- -------------  -------------  --------- ----------------------------------");
}

// Drives with names in CJK, each character two columns wide, as the probe leaves them: the label
// padded to twelve columns.
const std::vector<FakeDrive> cjkDrives = {
    {'C', 'L', "EXT4", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e      Ser.# 1A2B:3C4D", 8, 512, 1'000'000, 100'000},
    {'D', 'L', "XFS", "HOME        Ser.# 0000:0042", 8, 512, 500'000, 400'000},
    {'F', 'R', "NETWORK", "//nas/\xe5\x85\xb1\xe6\x9c\x89\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80", 8, 512,
     2'000'000, 1'500'000},
};

// Where a text starts on a row, in columns from 1; 0 when it is not there.
int columnOf(const RecordingScreen& screen, int row, const std::string& text)
{
    for (int column = 1; column <= 80; ++column) {
        if (screen.textOf(row, column, static_cast<int>(text.size())) == text) {
            return column;
        }
    }
    return 0;
}

TEST(ColourReport, KeepsEveryColumnWhereTheLayoutPutsItWhateverTheScript)
{
    ColourRun run(cjkDrives, colour, 50, 1);
    run.run();
    // Rows: 1 caption, 2 heading, 3 captions, 4 ruler, 5 C:, 6 D:, 7-9 local totals, 10 F:.
    EXPECT_EQ(columnOf(run.screen, 5, "Ser.#"), 58);
    EXPECT_EQ(columnOf(run.screen, 6, "Ser.#"), 58);
    EXPECT_EQ(columnOf(run.screen, 10, "//nas/"), 46);
    EXPECT_EQ(columnOf(run.screen, 3, "Label"), 46);
    EXPECT_EQ(run.screen.coloursOf(5), painted(79, {{2, 3, 'Y'}, {6, 19, 'Y'}, {21, 26, 'W'}}));
    EXPECT_EQ(run.screen.coloursOf(10), painted(79, {{6, 11, 'W'}, {21, 26, 'W'}}));
}

// One row of a screen as a narrower one shows it: its cells in order, a wide character that does
// not fit in what is left of a row beginning the next one.
struct ShownRow {
    std::string text;
    std::string colours;
};
std::vector<ShownRow> rewrapped(const RecordingScreen& screen, int row, int width)
{
    std::vector<ShownRow> rows(1);
    const int cells = static_cast<int>(screen.coloursOf(row).size());
    int column = 1;
    for (int cell = 1; cell <= cells; ++cell) {
        const bool wide = cell < cells && screen.cell(row, cell + 1).character.empty();
        const int columns = wide ? 2 : 1;
        if (column + columns - 1 > width) {
            rows.emplace_back();
            column = 1;
        }
        for (int part = 0; part < columns; ++part) {
            rows.back().text += screen.cell(row, cell + part).character;
            rows.back().colours += screen.colourOf(row, cell + part);
        }
        column += columns;
        cell += columns - 1;
    }
    for (ShownRow& each : rows) {
        each.text = each.text.substr(0, each.text.find_last_not_of(' ') + 1);
        each.colours = each.colours.substr(0, each.colours.find_last_not_of('.') + 1);
    }
    return rows;
}

struct NarrowCase {
    const char* name;
    const std::vector<FakeDrive>* drives;
    int width;
};

void PrintTo(const NarrowCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class NarrowScreen : public ::testing::TestWithParam<NarrowCase> {};

// However narrow the screen, it shows the cells of a wide one, wrapped: every highlight stays
// over its own characters and nothing is written over other text, also where it scrolls.
TEST_P(NarrowScreen, ShowsTheWideScreensRowsWrapped)
{
    const NarrowCase& c = GetParam();
    // What the shell left on the cursor's row stays, left of the caption's words.
    ColourRun wide(*c.drives, colour, 100, 1);
    wide.screen.type(1, "$ ok");
    wide.run();
    std::vector<ShownRow> expected;
    for (int row = 1; row < wide.screen._gettextposition().row; ++row) {
        for (const ShownRow& each : rewrapped(wide.screen, row, c.width)) {
            expected.push_back(each);
        }
    }
    const int tall = static_cast<int>(expected.size()) + 10;
    const int justTallEnough = static_cast<int>(expected.size()) + 1;
    for (const int rows : {tall, justTallEnough, 25}) {
        // From the top of a screen that holds it all, and from the bottom row of one that scrolls
        // every row in (all of them still on it, or the first ones gone).
        ColourRun narrow(*c.drives, colour, rows, rows == tall ? 1 : rows, c.width);
        narrow.screen.type(rows == tall ? 1 : rows, "$ ok");
        narrow.run();
        const int shown = std::min(rows - 1, static_cast<int>(expected.size()));
        const int cursorRow = rows == tall ? shown + 1 : rows;
        for (int i = 0; i < shown; ++i) {
            const ShownRow& row = expected[expected.size() - static_cast<std::size_t>(shown - i)];
            EXPECT_EQ(narrow.screen.textOf(cursorRow - shown + i), row.text) << rows << " rows, row " << i;
            EXPECT_EQ(narrow.screen.coloursOf(cursorRow - shown + i), row.colours) << rows << " rows, row " << i;
        }
        EXPECT_EQ(narrow.screen._gettextposition().row, cursorRow);
        EXPECT_EQ(narrow.screen.textOf(cursorRow), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowScreen,
                         ::testing::Values(NarrowCase{"Latin20", &separateDrives, 20},
                                           NarrowCase{"Latin33", &separateDrives, 33},
                                           NarrowCase{"Latin60", &separateDrives, 60},
                                           NarrowCase{"Cjk20", &cjkDrives, 20}, NarrowCase{"Cjk47", &cjkDrives, 47},
                                           NarrowCase{"Cjk5", &cjkDrives, 5}),
                         [](const auto& each) { return std::string(each.param.name); });

} // namespace
} // namespace kestra::testing
