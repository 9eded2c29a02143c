/*
 * Starts the program at KESTRA_PROGRAM as a child process under display settings where it should
 * write text instead of opening a window, then checks its exit status and standard output. The
 * settings go through this process's own environment, which the child inherits, so they must be in
 * place before the run and are put back when the test ends. One suite crosses environments with
 * argument lists and expects a report; the other expects the usage text or the version line alone.
 * The expected usage text is read from the message table, not repeated here.
 */
#include "tests/support/RunProgram.h"

#include "app/MessageTable.h"
#include "app/StoredTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kestra::testing {
namespace {

// Sets or clears one environment variable for the length of a test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : name_(name)
    {
        // Copied into a string before the change, because setenv and unsetenv may overwrite what
        // getenv's pointer refers to. A variable that was not set leaves old_ without a value, so
        // the destructor removes it again.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        // Null removes the variable, while "" keeps it set but empty; the cases NoneNamed and
        // EmptyNames differ only in this.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct DisplayCase {
    const char* name;
    const char* display;
    const char* waylandDisplay;
    const char* platform = nullptr; // QT_QPA_PLATFORM
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DisplayCase& c, std::ostream* stream)
{
    *stream << c.name;
}

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    bool usage; // the usage text comes first
    bool thousandsOrCoarser;
};

void PrintTo(const ArgumentCase& c, std::ostream* stream)
{
    *stream << c.name;
}

// kestra's usage where no display exists, as its table holds it.
std::string kestraTextUsage()
{
    auto table = std::make_unique<MessageTable>(kestraTextStoredTable);
    char work[1024] = {};
    decodeMessageTable(*table, work, windowedName);
    std::string usage;
    // Both ends count: sixteen entries, joined in order with nothing put between them.
    for (std::uint32_t entry = 297; entry <= 312; ++entry) {
        usage += table->entry(entry);
    }
    return usage;
}

class WithoutDisplay : public ::testing::TestWithParam<std::tuple<DisplayCase, ArgumentCase>> {};

// Where no window system answers, kestra writes the text report with the text edition's
// options, /T among them, and speaks as kestra; after a bad option's usage text the report
// follows, as the window would open.
TEST_P(WithoutDisplay, KestraWritesItsTextReport)
{
    const auto& [environment, c] = GetParam();
    const ScopedVariable display("DISPLAY", environment.display);
    const ScopedVariable wayland("WAYLAND_DISPLAY", environment.waylandDisplay);
    const ScopedVariable platform("QT_QPA_PLATFORM", environment.platform);

    const ProgramRun run = runWithoutTerminal(KESTRA_PROGRAM, c.arguments);
    // The helper gives 127 when the program could not be executed and -1 when it did not exit
    // normally, so both fail here.
    EXPECT_EQ(run.exitStatus, 0);
    std::string report = run.output;
    if (c.usage) {
        const std::string usage = kestraTextUsage();
        // ASSERT rather than EXPECT: it leaves the test on a mismatch, so the substr below never
        // starts past the end of a shorter output.
        ASSERT_EQ(run.output.substr(0, usage.size()), usage);
        report = run.output.substr(usage.size());
    }
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(report.rfind("\n                   Figures in ", 0), 0u) << run.output;
    if (c.thousandsOrCoarser) {
        EXPECT_EQ(report.find("Figures in bytes"), std::string::npos) << run.output;
    }
    // Two blanks follow KESTRA, so the name takes as many columns as "KESTDOS " in the text
    // edition's heading.
    EXPECT_NE(report.find("\n*** KESTRA  - disk space of drives C: to Z: ***\n"), std::string::npos) << run.output;
    EXPECT_NE(report.find("grand total of all the counted drives"), std::string::npos) << run.output;
    for (const char* otherName : {"KESTDOS", "kestdos"}) {
        EXPECT_EQ(run.output.find(otherName), std::string::npos) << run.output;
    }
}

// Combine runs each environment with each argument list, 7 x 4 = 28 tests, named like
// NoneNamed_BadOption. In OptionsBeforeTheBadOneStay the /K given before /X must still coarsen the
// figures of the report that follows the usage text.
INSTANTIATE_TEST_SUITE_P(
    Environments, WithoutDisplay,
    ::testing::Combine(
        ::testing::Values(DisplayCase{"NoneNamed", nullptr, nullptr}, DisplayCase{"EmptyNames", "", ""},
                          DisplayCase{"XServerThatIsNotThere", ":987", nullptr},
                          DisplayCase{"WaylandSocketThatIsNotThere", nullptr, "kestra-test-no-such-wayland"},
                          DisplayCase{"PlatformsThatAreNotThere", ":987", "kestra-test-no-such-wayland",
                                      "wayland;xcb:x=1;directfb"},
                          DisplayCase{"OffscreenPlatform", nullptr, nullptr, "offscreen"},
                          DisplayCase{"MinimalPlatform", nullptr, nullptr, "MINIMAL"}),
        ::testing::Values(ArgumentCase{"Nothing", {}, false, false}, ArgumentCase{"PlainText", {"/T"}, false, false},
                          ArgumentCase{"BadOption", {"/X"}, true, false},
                          ArgumentCase{"OptionsBeforeTheBadOneStay", {"/K", "/X", "/T"}, true, true})),
    [](const auto& each) { return std::string(std::get<0>(each.param).name) + "_" + std::get<1>(each.param).name; });

struct InfoCase {
    const char* name;
    std::vector<std::string> arguments;
    bool usage; // else the version line
};

void PrintTo(const InfoCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class InfoWithoutDisplay : public ::testing::TestWithParam<InfoCase> {};

// --help, -h and --version answer alone, before any slash option; no report follows.
TEST_P(InfoWithoutDisplay, KestraAnswersAndEnds)
{
    const InfoCase& c = GetParam();
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);

    const ProgramRun run = runWithoutTerminal(KESTRA_PROGRAM, c.arguments);
    EXPECT_EQ(run.exitStatus, 0);
    // Equality over the whole output is what shows that no report follows.
    EXPECT_EQ(run.output, c.usage ? kestraTextUsage() : "kestra " KESTRA_VERSION "\n");
}

// The first of the two requests decides: --version before --help gives the version line. A bad /X
// ahead of --help adds nothing to the output.
INSTANTIATE_TEST_SUITE_P(Requests, InfoWithoutDisplay,
                         ::testing::Values(InfoCase{"Help", {"--help"}, true}, InfoCase{"H", {"/K", "-h"}, true},
                                           InfoCase{"HelpAfterABadOption", {"/X", "--help"}, true},
                                           InfoCase{"Version", {"/T", "--version", "--help"}, false}),
                         [](const auto& each) { return std::string(each.param.name); });

} // namespace
} // namespace kestra::testing
