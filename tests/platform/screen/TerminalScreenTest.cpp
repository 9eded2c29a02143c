#include "platform/screen/TerminalScreen.h"

#include "PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace kestra::screen {
namespace {

using namespace std::chrono_literals;

class TerminalScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.ready());
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override
    {
        unsetenv("LC_ALL");
    }

    // The screen opened with the far side answering; nullptr when it did not open.
    std::unique_ptr<TextScreen> openAnswered(const std::string& answer)
    {
        terminal.answerQuery(answer);
        std::unique_ptr<TextScreen> screen = TerminalScreen::open(terminal.terminalSide(), 300ms);
        terminal.waitForAnswer();
        return screen;
    }

    PseudoTerminal terminal{25, 80};
};

TEST_F(TerminalScreenTest, StartsAtTheReportedCursorInTheDefaultColours)
{
    auto screen = openAnswered("\x1b[7;12R");
    ASSERT_NE(screen, nullptr);
    const rccoord position = screen->_gettextposition();
    EXPECT_EQ(position.row, 7);
    EXPECT_EQ(position.col, 12);
    EXPECT_EQ(screen->_gettextcolor(), 7);
    EXPECT_EQ(screen->_getbkcolor(), 0);
    videoconfig config;
    screen->_getvideoconfig(&config);
    EXPECT_EQ(config.numtextrows, 25);
    EXPECT_EQ(config.numtextcols, 80);
}

TEST_F(TerminalScreenTest, GivesUpWithoutAnAnswerAndLeavesTheModesAsTheyWere)
{
    termios before{};
    tcgetattr(terminal.slave(), &before);
    auto screen = openAnswered("");
    EXPECT_EQ(screen, nullptr);
    termios after{};
    tcgetattr(terminal.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST_F(TerminalScreenTest, InterruptKeyDuringTheQueryEndsTheProgramWithTheModesRestored)
{
    termios before{};
    tcgetattr(terminal.slave(), &before);
    terminal.answerQuery("\x03");
    EXPECT_EXIT(TerminalScreen::open(terminal.terminalSide(), 2000ms), ::testing::KilledBySignal(SIGINT), "");
    terminal.waitForAnswer();
    termios after{};
    tcgetattr(terminal.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(TerminalScreenTest, NeedsCursorAddressingAndColours)
{
    setenv("TERM", "dumb", 1);
    EXPECT_EQ(TerminalScreen::open(terminal.terminalSide(), 300ms), nullptr);
    setenv("TERM", "vt100", 1); // cursor addressing, no colours
    EXPECT_EQ(TerminalScreen::open(terminal.terminalSide(), 300ms), nullptr);
    unsetenv("TERM");
    EXPECT_EQ(TerminalScreen::open(terminal.terminalSide(), 300ms), nullptr);
}

TEST_F(TerminalScreenTest, WritesInTheMappedColoursAndPassesNoControlSequence)
{
    auto screen = openAnswered("\x1b[1;1R");
    ASSERT_NE(screen, nullptr);
    screen->_settextposition(3, 5);
    screen->_settextcolor(14);
    screen->_setbkcolor(1);
    screen->_outtext("ab\x1b[2J\x9b" "c\x07");
    screen.reset();
    const std::string sent = terminal.sent();
    EXPECT_NE(sent.find("\x1b[3;5H"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\x1b[93m\x1b[44mab?[2J?c?"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
    // The terminal's own attributes and colours come back at the end.
    EXPECT_EQ(sent.substr(sent.size() - 14), "\x1b(B\x1b[m\x1b[39;49m");
}

TEST_F(TerminalScreenTest, ShowsBrightColoursInBoldOnEightColourTerminals)
{
    setenv("TERM", "xterm", 1);
    auto screen = openAnswered("\x1b[1;1R");
    ASSERT_NE(screen, nullptr);
    screen->_settextcolor(15);
    screen->_setbkcolor(1);
    screen->_outtext("x");
    screen.reset();
    EXPECT_NE(terminal.sent().find("\x1b[1m\x1b[37m\x1b[44mx"), std::string::npos);
}

TEST_F(TerminalScreenTest, PassesUtf8CharactersWhereTheLocaleReadsThem)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    auto screen = openAnswered("\x1b[1;1R");
    ASSERT_NE(screen, nullptr);
    screen->_outtext("caf\xc3\xa9\xc2\x9b");
    EXPECT_EQ(screen->_gettextposition().col, 6);
    screen.reset();
    EXPECT_NE(terminal.sent().find("caf\xc3\xa9?"), std::string::npos);
}

TEST_F(TerminalScreenTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom)
{
    auto screen = openAnswered("\x1b[25;1R");
    ASSERT_NE(screen, nullptr);
    screen->_outtext(std::string(80, 'a').c_str());
    // A full row waits: the next character wraps, not the last one written.
    EXPECT_EQ(screen->_gettextposition().row, 25);
    screen->_outtext("bcd");
    EXPECT_EQ(screen->_gettextposition().row, 25);
    EXPECT_EQ(screen->_gettextposition().col, 4);
    screen->_settextposition(10, 200);
    EXPECT_EQ(screen->_gettextposition().col, 80);
    screen->_settextposition(-3, 1);
    EXPECT_EQ(screen->_gettextposition().row, 1);
    screen.reset();
    const std::string sent = terminal.sent();
    // Attributes off before the scroll (the new row stays blank), then back to column 1.
    const std::size_t rowOfA = sent.find(std::string(80, 'a'));
    ASSERT_NE(rowOfA, std::string::npos);
    EXPECT_NE(sent.find("\x1b(B\x1b[m\x1b[39;49m\x1b[25;1H\r\n\x1b[25;1H", rowOfA), std::string::npos) << sent;
}

TEST_F(TerminalScreenTest, ScrollsTheWholeScreenAndKeepsThePosition)
{
    auto screen = openAnswered("\x1b[12;3R");
    ASSERT_NE(screen, nullptr);
    screen->_scrolltextwindow(1);
    EXPECT_EQ(screen->_gettextposition().row, 12);
    screen.reset();
    EXPECT_NE(terminal.sent().find("\x1b[25;1H\r\n\x1b[12;3H"), std::string::npos);
}

} // namespace
} // namespace kestra::screen
