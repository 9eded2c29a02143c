#include "TmuxPane.h"
#include "report/ShownText.h"
#include "tests/support/CharacterSet.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SurveyDocument.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kestra::testing {
namespace {

std::uint64_t figureOf(const std::string& field)
{
    std::uint64_t value = 0;
    for (char c : field) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return value;
}

// A small ext4 image, loop-mounted in a mount namespace of this test's own, with 5 MB in use.
class MountedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The label carries an escape sequence: it must reach no terminal as one.
        if (const std::string why = volume.mount(ext4Volume("KE\033[7mT"), std::uint64_t{48} << 20); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::ofstream filled(volume.mountPoint() + "/filled", std::ios::binary);
        filled << std::string(5000000, '\0');
        filled.close();
        ASSERT_TRUE(filled) << "cannot fill the volume";
        sync();
    }

    LoopVolume volume;
};

TEST_F(MountedImage, ShowsTheFiguresStatvfsGives)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/T"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);

    std::uint64_t divisor = 1;
    if (run.output.find("Figures in thousands of bytes") != std::string::npos) {
        divisor = 1000;
    } else if (run.output.find("Figures in millions of bytes") != std::string::npos) {
        divisor = 1000000;
    }
    std::stringstream lines(run.output);
    std::string line;
    std::string driveLine;
    while (std::getline(lines, line)) {
        if (line.find("KE?[7mT") != std::string::npos) {
            driveLine = line;
        }
    }
    ASSERT_FALSE(driveLine.empty()) << run.output;

    struct statvfs figures {};
    ASSERT_EQ(statvfs(volume.mountPoint().c_str(), &figures), 0);
    const std::uint64_t capacity = static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize;
    const std::uint64_t available = static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
    // Columns 5 to 17 and 20 to 32 of the shown line.
    EXPECT_EQ(figureOf(driveLine.substr(5, 13)), capacity / divisor) << driveLine;
    EXPECT_EQ(figureOf(driveLine.substr(20, 13)), available / divisor) << driveLine;
}

// The document for scripts carries the label as the volume gives it, its escape escaped, and
// the figures statvfs gives, to the byte.
TEST_F(MountedImage, DocumentCarriesTheLabelAndTheFiguresToTheByte)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find(R"("label": "KE\u001b[7mT")"), std::string::npos) << run.output;
    struct statvfs figures {};
    ASSERT_EQ(statvfs(volume.mountPoint().c_str(), &figures), 0);
    const std::uint64_t capacity = static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize;
    const std::string expression = "'any(x.get(\"label\") == \"KE\\x1b[7mT\" and x[\"capacity\"] == "
        + std::to_string(capacity) + " and x[\"mountPoint\"] == \"" + volume.mountPoint()
        + "\" for x in d[\"drives\"])'";
    EXPECT_EQ(checkWithPython(run.output, expression), 0) << run.output;
}

// A volume labelled in CJK, each character two columns wide: the serial and the drive's colours
// stand where they stand for any other label.
class CjkLabelledImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = volume.mount(ext4Volume(label), std::uint64_t{48} << 20); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    const CharacterSet utf8{"C.UTF-8"};
    const std::string label = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // three characters, six columns
    LoopVolume volume;
};

// The shown line of the report that holds text; empty when none does.
std::string lineWith(const std::string& report, const std::string& text)
{
    std::stringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(text) != std::string::npos) {
            return line;
        }
    }
    return {};
}

TEST_F(CjkLabelledImage, KeepsTheSerialInItsColumn)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/T"});
    unsetenv("LC_ALL");
    const std::string line = lineWith(run.output, label);
    ASSERT_FALSE(line.empty()) << run.output;
    // The label stands in column 45 and takes twelve columns with its blanks.
    EXPECT_EQ(shownColumns(line.substr(0, line.find(label))), 45u) << line;
    EXPECT_EQ(shownColumns(line.substr(0, line.find("Ser.#"))), 57u) << line;
    EXPECT_EQ(shownColumns(line), 79u) << line;
}

TEST_F(CjkLabelledImage, ShowsTheDriveLineInColourOverItsColumns)
{
    if (std::system("command -v tmux >/dev/null") != 0) {
        FAIL() << "tmux is not installed";
    }
    TmuxPane pane(40, 80, quoted(KESTDOS_PROGRAM));
    ASSERT_TRUE(pane.finished());
    for (const std::vector<PaneCell>& row : pane.capture()) {
        std::string text;
        for (const PaneCell& cell : row) {
            text += cell.character;
        }
        if (text.find(label) == std::string::npos) {
            continue;
        }
        // Light grey on blue over all 79 columns, the figures' first six in bright white.
        ASSERT_EQ(row.size(), 79u) << text;
        EXPECT_EQ(row[45].character, "\xe6\x97\xa5");
        EXPECT_EQ(row[57].character, "S");
        for (const std::size_t column : {7u, 22u, 30u, 46u, 57u, 78u}) {
            const bool figure = column == 7 || column == 22;
            EXPECT_EQ(row[column].backColour, 4) << column;
            EXPECT_EQ(row[column].colour, figure ? 15 : 7) << column;
        }
        return;
    }
    ADD_FAILURE() << "no row shows the label";
}

// A label of CJK and decomposed accented letters, longer than a label's eleven bytes: the cut
// keeps the last accent with its letter. The plain report to a pipe holds the label's UTF-8 as it
// is in every locale; on a terminal whose locale reads no UTF-8 each other character is one '?'.
class MixedLabelledImage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (const std::string why = volume.mount(ext4Volume(label), std::uint64_t{48} << 20); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    // Two wide characters and two decomposed accented letters: twelve bytes, six columns.
    const std::string label = "\xe6\x97\xa5\xe6\x9c\xac"
                              "e\xcc\x81"
                              "e\xcc\x81";
    const std::string shownLabel = label.substr(0, 9); // the last letter goes with its accent
    LoopVolume volume;
};

TEST_P(MixedLabelledImage, WritesTheLabelsUtf8ToAPipeInEveryLocale)
{
    const CharacterSet set(GetParam());
    KESTRA_NEED_LOCALE(set, GetParam());
    setenv("LC_ALL", GetParam(), 1);
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/T"});
    unsetenv("LC_ALL");
    const std::string line = lineWith(run.output, shownLabel + " ");
    ASSERT_FALSE(line.empty()) << run.output;
    EXPECT_EQ(line.find(label), std::string::npos) << line;
    EXPECT_EQ(shownColumns(line.substr(0, line.find(shownLabel))), 45u) << line;
    EXPECT_EQ(shownColumns(line.substr(0, line.find("Ser.#"))), 57u) << line;
    EXPECT_EQ(shownColumns(line), 79u) << line;
}

TEST_P(MixedLabelledImage, ShowsTheLabelOnATerminalAsItsLocaleAllows)
{
    if (std::system("command -v tmux >/dev/null") != 0) {
        FAIL() << "tmux is not installed";
    }
    const CharacterSet set(GetParam());
    KESTRA_NEED_LOCALE(set, GetParam());
    const bool utf8 = std::string(GetParam()) != "C";
    TmuxPane pane(40, 80, std::string("LC_ALL=") + GetParam() + " " + quoted(KESTDOS_PROGRAM));
    ASSERT_TRUE(pane.finished());
    for (const std::vector<PaneCell>& row : pane.capture()) {
        if (row.size() < 58 || row[57].character != "S") {
            continue;
        }
        std::string text;
        for (const PaneCell& cell : row) {
            text += cell.character;
        }
        if (text.find(utf8 ? shownLabel : std::string("??e?")) == std::string::npos) {
            continue;
        }
        // Every row in light grey on blue to column 79, the serial in its column either way.
        EXPECT_EQ(row.size(), 79u) << text;
        if (utf8) {
            EXPECT_EQ(row[45].character, "\xe6\x97\xa5") << text;
            EXPECT_EQ(row[47].character, "\xe6\x9c\xac") << text;
            EXPECT_EQ(row[49].character, "e\xcc\x81") << text;
        } else {
            EXPECT_EQ(text.substr(45, 4), "??e?") << text;
        }
        EXPECT_EQ(row[78].backColour, 4) << text;
        return;
    }
    ADD_FAILURE() << "no row shows the label";
}

// With /T on a terminal the names take the same form as in colour.
TEST_P(MixedLabelledImage, WritesThePlainReportOnATerminalAsItsLocaleAllows)
{
    if (std::system("command -v tmux >/dev/null") != 0) {
        FAIL() << "tmux is not installed";
    }
    const CharacterSet set(GetParam());
    KESTRA_NEED_LOCALE(set, GetParam());
    const bool utf8 = std::string(GetParam()) != "C";
    TmuxPane pane(40, 80, std::string("LC_ALL=") + GetParam() + " " + quoted(KESTDOS_PROGRAM) + " /T");
    ASSERT_TRUE(pane.finished());
    for (const std::vector<PaneCell>& row : pane.capture()) {
        std::string text;
        for (const PaneCell& cell : row) {
            text += cell.character;
        }
        if (row.size() >= 58 && row[57].character == "S"
            && text.find(utf8 ? shownLabel : "??e?") != std::string::npos) {
            EXPECT_EQ(utf8 ? row[49].character : text.substr(45, 4), utf8 ? "e\xcc\x81" : "??e?") << text;
            return;
        }
    }
    ADD_FAILURE() << "no row shows the label";
}

INSTANTIATE_TEST_SUITE_P(Locales, MixedLabelledImage, ::testing::ValuesIn(nameLocales),
                         [](const auto& param) { return localeTestName(param.param); });

} // namespace
} // namespace kestra::testing
