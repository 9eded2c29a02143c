#include "platform/screen/TerminalScreen.h"

#include "PseudoTerminal.h"
#include "app/CheckedOutput.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestra::screen {
namespace {

using namespace std::chrono_literals;
using testing::ProgramRun;
using testing::runInChild;
using testing::RunSetting;

// The sequences of a text sent to the terminal that are not drawing: anything but colours and
// attributes (ending in m), the character set (ESC ( B), moves up (A) and across (C).
std::string nonDrawingSequences(const std::string& sent)
{
    std::string found;
    for (std::size_t at = sent.find('\x1b'); at != std::string::npos; at = sent.find('\x1b', at + 1)) {
        if (sent.compare(at, 3, "\x1b(B") == 0) {
            continue;
        }
        std::size_t end = at + 1;
        if (end < sent.size() && sent[end] == '[') {
            end = sent.find_first_not_of("0123456789;", end + 1);
        }
        const char final = end < sent.size() ? sent[end] : '\0';
        if (sent[at + 1] != '[' || (final != 'm' && final != 'A' && final != 'C')) {
            found += sent.substr(at, end + 1 - at);
        }
    }
    return found;
}

class TerminalScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.ready());
        setenv("TERM", "xterm-256color", 1);
        std::setlocale(LC_CTYPE, "C");
    }
    void TearDown() override
    {
        std::setlocale(LC_CTYPE, "C");
        unsetenv("TERMINFO");
        if (!terminfo_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(terminfo_, ignored);
        }
    }

    // TERM names a terminal of the test's own, described in terminfo source; the test's
    // terminals share one folder.
    void useTerminal(const std::string& name, const std::string& description)
    {
        if (terminfo_.empty()) {
            char pattern[] = "/tmp/kestra-terminfo-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            terminfo_ = pattern;
        }
        const std::string source = terminfo_ + "/" + name + ".source";
        std::ofstream(source) << name << "|a terminal of the tests,\n\t" << description << ",\n";
        ASSERT_EQ(std::system(("tic -x -o " + terminfo_ + " " + source).c_str()), 0);
        setenv("TERMINFO", terminfo_.c_str(), 1);
        setenv("TERM", name.c_str(), 1);
    }

    std::unique_ptr<TextScreen> open() { return TerminalScreen::open(terminal.terminalSide()); }

    PseudoTerminal terminal{25, 80};

private:
    std::string terminfo_;
};

TEST_F(TerminalScreenTest, TakesTheCursorAsTheBottomRowsStartInTheDefaultColours)
{
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    const rccoord position = screen->_gettextposition();
    EXPECT_EQ(position.row, 25);
    EXPECT_EQ(position.col, 1);
    EXPECT_EQ(screen->_gettextcolor(), 7);
    EXPECT_EQ(screen->_getbkcolor(), 0);
    videoconfig config;
    screen->_getvideoconfig(&config);
    EXPECT_EQ(config.numtextrows, 25);
    EXPECT_EQ(config.numtextcols, 80);
    screen.reset();
    // The start of the row, then the terminal's own attributes back: nothing else.
    EXPECT_EQ(terminal.sent(), "\r\x1b(B\x1b[m\x1b[39;49m");
}

struct SlowCase {
    const char* name;
    bool answersLate; // else never
};

void PrintTo(const SlowCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class SlowTerminal : public TerminalScreenTest, public ::testing::WithParamInterface<SlowCase> {};

// Keys typed before and while the screen draws are the shell's to read afterwards; the
// terminal is asked nothing, so a late answer or none makes no difference.
TEST_P(SlowTerminal, DrawsInColourAndLeavesTheTypedKeys)
{
    if (GetParam().answersLate) {
        terminal.answerQueriesAfter(800ms);
    }
    termios before{};
    tcgetattr(terminal.slave(), &before);
    terminal.type("ls -l\n");
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    terminal.type("echo ok\n");
    for (int row = 0; row < 30; ++row) {
        screen->_settextcolor(14);
        screen->_setbkcolor(1);
        screen->_outtext("\nC:  ext4  \xe6\x97\xa5");
        screen->_settextposition(25, 3);
    }
    screen.reset();
    EXPECT_EQ(terminal.pendingInput(), "ls -l\necho ok\n");
    const std::string sent = terminal.sent();
    EXPECT_EQ(nonDrawingSequences(sent), "");
    EXPECT_NE(sent.find("\x1b[93m\x1b[44mC:  ext4"), std::string::npos) << sent;
    termios after{};
    tcgetattr(terminal.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Answers, SlowTerminal, ::testing::Values(SlowCase{"Late", true}, SlowCase{"Never", false}),
                         [](const auto& each) { return std::string(each.param.name); });

// Told by the same rule as a failed write to standard output; in a child of its own, as that
// rule's end closes standard output.
TEST_F(TerminalScreenTest, AWriteTheTerminalRefusesIsToldAtTheEnd)
{
    const ProgramRun run = runInChild(
        [] {
            // A terminal of the child's alone: no other process holds its far side open.
            PseudoTerminal own(25, 80);
            std::unique_ptr<TextScreen> screen = TerminalScreen::open(own.terminalSide());
            if (!screen) {
                return 126;
            }
            own.hangUp();
            screen->_outtext("  C:  drive line\n");
            screen.reset();
            return finishOutput("kestdos");
        },
        RunSetting().capturingErrors());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, "kestdos: write error: Input/output error\n");
}

TEST_F(TerminalScreenTest, NeedsCursorMovementAndColours)
{
    setenv("TERM", "dumb", 1);
    EXPECT_EQ(open(), nullptr);
    setenv("TERM", "vt100", 1); // moves, no colours
    EXPECT_EQ(open(), nullptr);
    unsetenv("TERM");
    EXPECT_EQ(open(), nullptr);
    useTerminal("kestra-still", "am, colors#8, cr=\\r, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E[m");
    EXPECT_EQ(open(), nullptr);
    // Moves and colours without a position query are enough.
    useTerminal("kestra-mute", "use=xterm-256color, u7@");
    EXPECT_NE(open(), nullptr);
}

TEST_F(TerminalScreenTest, WritesInTheMappedColoursAndPassesNoControlSequence)
{
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    screen->_settextposition(3, 5);
    screen->_settextcolor(14);
    screen->_setbkcolor(1);
    screen->_outtext("ab\x1b[2J\x9b"
                     "c\x07");
    screen.reset();
    const std::string sent = terminal.sent();
    // Row 3 is above what the screen has reached: it stays on its row, at column 5.
    EXPECT_NE(sent.find("\r\x1b[4C\x1b(B\x1b[m\x1b[93m\x1b[44mab?[2J?c?"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(nonDrawingSequences(sent), "");
    // The terminal's own attributes and colours come back at the end.
    EXPECT_EQ(sent.substr(sent.size() - 14), "\x1b(B\x1b[m\x1b[39;49m");
}

TEST_F(TerminalScreenTest, ShowsBrightColoursInBoldOnEightColourTerminals)
{
    setenv("TERM", "xterm", 1);
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    screen->_settextcolor(15);
    screen->_setbkcolor(1);
    screen->_outtext("x");
    screen.reset();
    EXPECT_NE(terminal.sent().find("\x1b[1m\x1b[37m\x1b[44mx"), std::string::npos);
}

TEST_F(TerminalScreenTest, PassesUtf8CharactersWhereTheLocaleReadsThem)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    screen->_outtext("caf\xc3\xa9\xc2\x9b\xe6\x97\xa5");
    EXPECT_EQ(screen->_gettextposition().col, 8);
    screen.reset();
    EXPECT_NE(terminal.sent().find("caf\xc3\xa9?\xe6\x97\xa5"), std::string::npos);
}

// The screen breaks its rows itself, by line feeds, and moves up only over rows it came down.
TEST_F(TerminalScreenTest, WrapsAtTheRightEdgeAndScrollsByLineFeeds)
{
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    screen->_outtext(std::string(80, 'a').c_str());
    // A full row waits: the next character wraps, not the last one written.
    EXPECT_EQ(screen->_gettextposition().row, 25);
    screen->_outtext("bcd\n\n");
    EXPECT_EQ(screen->_gettextposition().row, 25);
    EXPECT_EQ(screen->_gettextposition().col, 1);
    screen->_settextposition(10, 200);
    EXPECT_EQ(screen->_gettextposition().row, 22);
    EXPECT_EQ(screen->_gettextposition().col, 80);
    screen->_settextposition(24, 1);
    screen.reset();
    const std::string sent = terminal.sent();
    // Attributes off before each line feed (the new row stays blank), then back to column 1.
    const std::size_t rowOfA = sent.find(std::string(80, 'a'));
    ASSERT_NE(rowOfA, std::string::npos);
    EXPECT_NE(sent.find("\x1b(B\x1b[m\x1b[39;49m\r\n\r", rowOfA), std::string::npos) << sent;
    EXPECT_NE(sent.find("\x1b[3A\r\x1b[79C\r\n\r"), std::string::npos) << sent;
    EXPECT_EQ(nonDrawingSequences(sent), "");
}

TEST_F(TerminalScreenTest, PutsAWideCharacterThatDoesNotFitOnTheNextRow)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    PseudoTerminal narrow(25, 20);
    auto screen = TerminalScreen::open(narrow.terminalSide());
    ASSERT_NE(screen, nullptr);
    screen->_outtext((std::string(19, 'a')
                      + "\xe6\x97\xa5"
                        "b")
                         .c_str());
    EXPECT_EQ(screen->_gettextposition().col, 4);
    screen.reset();
    EXPECT_NE(narrow.sent().find(std::string(19, 'a') + "\x1b(B\x1b[m\x1b[39;49m\r\n\r"), std::string::npos);
}

TEST_F(TerminalScreenTest, ScrollsTheWholeScreenAndKeepsThePosition)
{
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    screen->_outtext("\n\n");
    screen->_settextposition(24, 4);
    screen->_scrolltextwindow(1);
    EXPECT_EQ(screen->_gettextposition().row, 24);
    EXPECT_EQ(screen->_gettextposition().col, 4);
    screen.reset();
    EXPECT_NE(terminal.sent().find("\x1b[A\r\x1b[3C\r\n\x1b(B\x1b[m\x1b[39;49m\r\n\x1b[A\r\x1b[3C"), std::string::npos)
        << terminal.sent();
}

} // namespace
} // namespace kestra::screen
