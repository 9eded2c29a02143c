#include "TmuxPane.h"
#include "report/ShownText.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kestra::testing {
namespace {

// The calls of setlocale that set a locale, as the programs run here make them: one line each,
// its category and the name asked ("" for the user's own).
class SetlocaleLog {
public:
    SetlocaleLog()
    {
        char pattern[] = "/tmp/kestra-setlocale-XXXXXX";
        directory_ = mkdtemp(pattern);
    }
    ~SetlocaleLog() { std::system(("rm -rf " + testing::quoted(directory_)).c_str()); }
    SetlocaleLog(const SetlocaleLog&) = delete;
    SetlocaleLog& operator=(const SetlocaleLog&) = delete;

    // The environment that writes them down, as a shell command's prefix. A sanitized program
    // would refuse a library loaded before its sanitizers' runtime.
    std::string environment() const
    {
        return "LD_PRELOAD=" + quoted(SETLOCALE_LOG_LIBRARY) + " KESTRA_SETLOCALE_LOG=" + testing::quoted(path())
            + " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
    }

    // The calls written down since the last take.
    std::string take()
    {
        std::stringstream calls;
        calls << std::ifstream(path()).rdbuf();
        std::remove(path().c_str());
        return calls.str();
    }

    // The report of program /T to a pipe, its calls written down.
    std::string pipedReport(const char* program)
    {
        return outputOf(environment() + quoted(program) + " /T </dev/null");
    }

    // program with arguments on a terminal in a UTF-8 locale; whether it ran to its end.
    static bool onTerminal(const SetlocaleLog& log, const std::string& arguments)
    {
        TmuxPane pane(40, 80, log.environment() + quoted(KESTDOS_PROGRAM) + arguments);
        return pane.finished();
    }

private:
    std::string path() const { return directory_ + "/calls"; }
    std::string directory_;
};

const std::string userLocale = std::to_string(LC_CTYPE) + " \n";

bool haveTmux()
{
    return std::system("command -v tmux >/dev/null") == 0;
}

// Loading the locale is a good part of a start; names are almost always ASCII, which every
// locale shows alike.
TEST(LocaleAtStart, IsNotLoadedWhereEveryNameIsAscii)
{
    SetlocaleLog log;
    const std::string report = log.pipedReport(KESTDOS_PROGRAM);
    ASSERT_NE(report.find("KESTDOS"), std::string::npos) << report;
    if (!isAscii(report)) {
        GTEST_SKIP() << "a name on this machine holds a byte beyond ASCII";
    }
    EXPECT_EQ(log.take(), "") << "to a pipe";
    if (!haveTmux()) {
        FAIL() << "tmux is not installed";
    }
    for (const char* arguments : {"", " /T"}) {
        ASSERT_TRUE(SetlocaleLog::onTerminal(log, arguments));
        EXPECT_EQ(log.take(), "") << "on a terminal with" << arguments;
    }
}

// A volume whose label holds a letter beyond ASCII: a terminal's locale says how it is shown, so
// the user's character set is loaded, once; a pipe takes the label's UTF-8 as it is.
TEST(LocaleAtStart, IsLoadedOnceForANameBeyondAsciiOnATerminal)
{
    LoopVolume volume;
    if (const std::string why = volume.mount(ext4Volume("CAF\xc3\x89"), std::uint64_t{48} << 20); !why.empty()) {
        GTEST_SKIP() << why;
    }
    SetlocaleLog log;
    const std::string report = log.pipedReport(KESTDOS_PROGRAM);
    ASSERT_NE(report.find("CAF\xc3\x89 "), std::string::npos) << report;
    EXPECT_EQ(log.take(), "") << "to a pipe";
    if (!haveTmux()) {
        FAIL() << "tmux is not installed";
    }
    for (const char* arguments : {"", " /T"}) {
        ASSERT_TRUE(SetlocaleLog::onTerminal(log, arguments));
        EXPECT_EQ(log.take(), userLocale) << "on a terminal with" << arguments;
    }
}

} // namespace
} // namespace kestra::testing
