#include "tests/support/RunProgram.h"
#include "tests/support/SurveyDocument.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace kestra::testing {
namespace {

// The figures that change from one run to the next on a machine in use: free space, and what
// follows from it, and the survey's time.
std::string masked(const std::string& document)
{
    static const std::regex moving(R"re("(free|percentInUse|surveyMilliseconds)": [0-9]+)re");
    return std::regex_replace(document, moving, "\"$1\": 0");
}

struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const OptionCase& c, std::ostream* stream)
{
    *stream << c.name;
}

const OptionCase optionCases[] = {
    {"Lower", {"/j"}},
    {"Word", {"/Json"}},
    {"WithText", {"/J", "/T"}},
    {"AfterText", {"/T", "/J"}},
    {"Thousands", {"/J", "/K"}},
    {"Millions", {"/M", "/J"}},
    {"All", {"/J", "/A"}},
    {"SameList", {"/S", "/J"}},
    {"Every", {"/K", "/M", "/A", "/S", "/T", "/J"}},
    {"BesidePlainArguments", {"J", "/J", "T"}},
};

class JsonOptions : public ::testing::TestWithParam<OptionCase> {};

// /J wins over every other option, and the document does not change with them; kestra with /J
// is the text edition's document under another program's name, and the same document.
TEST_P(JsonOptions, GiveTheSameDocument)
{
    const ProgramRun alone = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"});
    ASSERT_EQ(alone.exitStatus, 0);
    ASSERT_EQ(alone.output.rfind("{\n", 0), 0u) << alone.output;
    ASSERT_TRUE(alone.output.ends_with("}\n")) << alone.output;
    for (const char* program : {KESTDOS_PROGRAM, KESTRA_PROGRAM}) {
        SCOPED_TRACE(program);
        const ProgramRun run = runWithoutTerminal(program, GetParam().arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(masked(run.output), masked(alone.output));
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, JsonOptions, ::testing::ValuesIn(optionCases),
                         [](const auto& each) { return std::string(each.param.name); });

// Option reading stops at a bad option, so a /J after it is never read.
TEST(Json, NotReadAfterABadOption)
{
    const ProgramRun kestdos = runWithoutTerminal(KESTDOS_PROGRAM, {"/X", "/J"});
    EXPECT_EQ(kestdos.exitStatus, 0);
    EXPECT_EQ(kestdos.output.find('{'), std::string::npos) << kestdos.output;
    EXPECT_NE(kestdos.output.find("/J"), std::string::npos) << "the usage text names /J";
}

// A document that cannot be written ends the run with status 1 and says so on standard error.
TEST(Json, UnwrittenDocumentEndsWithStatusOne)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"},
                                              RunSetting().outputTo(Output::full).capturingErrors());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("kestdos: "), std::string::npos) << run.errors;
}

// An X server of the test's own, for as long as the object lives.
class XServer {
public:
    XServer()
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> args{"Xvfb", "-nolisten", "tcp", "-displayfd", fd};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            server_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        char number[16] = {};
        // Xvfb writes its display's number once it takes connections; a guard, not a measure.
        pollfd entry{ready[0], POLLIN, 0};
        if (server_ > 0 && poll(&entry, 1, 20000) > 0 && read(ready[0], number, sizeof number - 1) > 0) {
            display_ = std::string(":") + std::to_string(std::strtol(number, nullptr, 10));
        }
        close(ready[0]);
    }
    ~XServer()
    {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when none runs.
    const std::string& display() const { return display_; }

private:
    pid_t server_ = -1;
    std::string display_;
};

// With a display as well: kestra with /J writes the document, opens no window and ends.
TEST(Json, KestraOpensNoWindowWhereADisplayAnswers)
{
    if (std::system("command -v Xvfb >/dev/null") != 0) {
        FAIL() << "Xvfb is not installed";
    }
    const XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::optional<std::string> old = std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY"))
                                                                  : std::nullopt;
    setenv("DISPLAY", server.display().c_str(), 1);
    const ProgramRun run = runWithoutTerminal(KESTRA_PROGRAM, {"/J"});
    const ProgramRun text = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"});
    if (old) {
        setenv("DISPLAY", old->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(masked(run.output), masked(text.output));
}

// The document read back by python3's json against the schema, and by jq.
TEST(Json, ReadByOtherParsers)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/J"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(checkWithPython(run.output, R"('d["drives"][0]["letter"] == "C:"')"), 0) << run.output;
    EXPECT_EQ(checkWithJq(run.output, ".totals.grand.drives >= 0"), 0);
}

} // namespace
} // namespace kestra::testing
