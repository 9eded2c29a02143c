/*
 * Runs the program at KESTDOS_PROGRAM once for each argument list and checks which of three
 * answers it writes to standard output: the report, the usage text or the version line. Each case
 * names its expected answer, and a single test body branches on it. The usage text to compare with
 * is built from the text edition's own message table, so a change to that table changes the
 * expectation too.
 */
#include "tests/support/RunProgram.h"

#include "app/MessageTable.h"
#include "app/StoredTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestra::testing {
namespace {

// The usage text as the text edition's table holds it: entries 297 to 312.
std::string usageText()
{
    auto table = std::make_unique<MessageTable>(textEditionStoredTable);
    char work[1024] = {};
    decodeMessageTable(*table, work, textEditionName);
    std::string usage;
    for (std::uint32_t entry = 297; entry <= 312; ++entry) {
        usage += table->entry(entry);
    }
    return usage;
}

// The answers exclude each other: usage and version are compared with the whole output, so neither
// may be followed by a report.
enum class Answer { report, usage, version };

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    Answer answer;
};

void PrintTo(const StartCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class Startup : public ::testing::TestWithParam<StartCase> {};

// Without a controlling terminal the colour report falls back to plain text, so every run's
// whole output is on standard output.
TEST_P(Startup, ActsOnTheOptions)
{
    const StartCase& c = GetParam();
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, c.arguments);
    EXPECT_EQ(run.exitStatus, 0);
    if (c.answer == Answer::usage) {
        // A bad option ends the run here with status 0 and the usage text alone, whatever good
        // options stand around it.
        EXPECT_EQ(run.output, usageText());
    } else if (c.answer == Answer::version) {
        EXPECT_EQ(run.output, "kestdos " KESTRA_VERSION "\n");
    } else {
        EXPECT_EQ(run.output.rfind("\n                   Figures in ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("\n*** KESTDOS - disk space of drives C: to Z: ***\n"), std::string::npos);
        EXPECT_NE(run.output.find("grand total of all the counted drives"), std::string::npos);
        // No escape character anywhere means no colour or cursor sequences, even in the cases
        // without /T.
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    }
}

// Slash options are matched by their first letter in either case, so /Text acts as /T. Dashed ones
// must match exactly: -h asks for help, while -H and --helpful are skipped and the report is
// written. Between -h and --version the earlier one wins.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Startup,
    ::testing::Values(StartCase{"Nothing", {}, Answer::report}, StartCase{"UpperT", {"/T"}, Answer::report},
                      StartCase{"LowerT", {"/t"}, Answer::report}, StartCase{"Text", {"/Text"}, Answer::report},
                      StartCase{"TWithoutSlash", {"T"}, Answer::report},
                      StartCase{"AllSame", {"/T", "/A", "/s"}, Answer::report},
                      StartCase{"BadLetter", {"/X"}, Answer::usage}, StartCase{"Question", {"/?"}, Answer::usage},
                      StartCase{"Help", {"/H"}, Answer::usage}, StartCase{"LoneSlash", {"/"}, Answer::usage},
                      StartCase{"BadAfterGood", {"/K", "/X"}, Answer::usage},
                      StartCase{"BadBeforeText", {"/x", "/T"}, Answer::usage},
                      StartCase{"DashDashHelp", {"--help"}, Answer::usage}, StartCase{"DashH", {"-h"}, Answer::usage},
                      StartCase{"HelpAfterABadOption", {"/T", "/X", "--help"}, Answer::usage},
                      StartCase{"Version", {"--version"}, Answer::version},
                      StartCase{"VersionBeforeHelp", {"/T", "--version", "-h"}, Answer::version},
                      StartCase{"HelpBeforeVersion", {"-h", "--version"}, Answer::usage},
                      StartCase{"OtherDashesSkipped", {"/T", "-H", "--helpful", "help", "-"}, Answer::report}),
    [](const auto& each) { return std::string(each.param.name); });

// The cases above run under the suite name Arguments/Startup, so this plain TEST does not clash
// with them and takes no parameter.
TEST(Startup, ThousandsOrCoarserWithK)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/T", "/K"});
    // Either unit passes, but a caption in plain bytes does not. The closing newline makes the
    // whole caption line count.
    const bool coarse = run.output.rfind("\n                   Figures in thousands of bytes\n", 0) == 0
        || run.output.rfind("\n                   Figures in millions of bytes\n", 0) == 0;
    EXPECT_TRUE(coarse) << run.output;
}

} // namespace
} // namespace kestra::testing
