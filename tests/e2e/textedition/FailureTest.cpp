#include "tests/support/LoopVolume.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kestra::testing {
namespace {

// Runs program without a terminal or a display, its output as asked; arrange runs in the child
// first (false: it failed). A program that hangs is ended by an alarm.
ProgramRun run(
    const char* program, const std::vector<std::string>& arguments, Output output,
    const std::function<bool()>& arrange = [] { return true; })
{
    return runWithoutTerminal(program, arguments,
                              RunSetting()
                                  .outputTo(output)
                                  .capturingErrors()
                                  .without("DISPLAY")
                                  .without("WAYLAND_DISPLAY")
                                  .arrangedBy(arrange)
                                  .endedAfter(30));
}

struct Program {
    const char* path;
    const char* name;
};

const Program kestdos{KESTDOS_PROGRAM, "kestdos"};
const Program kestra{KESTRA_PROGRAM, "kestra"};

struct WriteCase {
    const char* name;
    Program program;
    std::vector<std::string> arguments;
    Output output;
    const char* told; // on standard error after "name: write error: "; nullptr: nothing
};

void PrintTo(const WriteCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class WriteFailure : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailure, IsToldUnlessTheReaderWentAway)
{
    const WriteCase& c = GetParam();
    const ProgramRun outcome = run(c.program.path, c.arguments, c.output);
    if (c.told == nullptr) {
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.errors, "");
    } else {
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.errors, std::string(c.program.name) + ": write error: " + c.told + "\n");
    }
}

const char* const noSpace = "No space left on device";
const char* const badDescriptor = "Bad file descriptor";

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteFailure,
    ::testing::Values(WriteCase{"KestdosReportFull", kestdos, {"/T"}, Output::full, noSpace},
                      WriteCase{"KestdosReportClosed", kestdos, {"/T"}, Output::closed, badDescriptor},
                      WriteCase{"KestdosReportReaderGone", kestdos, {"/T"}, Output::closedPipe, nullptr},
                      WriteCase{"KestdosUsageFull", kestdos, {"/X"}, Output::full, noSpace},
                      WriteCase{"KestdosUsageReaderGone", kestdos, {"/X"}, Output::closedPipe, nullptr},
                      // No terminal: the colour report falls back to standard output.
                      WriteCase{"KestdosColourFull", kestdos, {}, Output::full, noSpace},
                      WriteCase{"KestraReportFull", kestra, {"/T"}, Output::full, noSpace},
                      WriteCase{"KestraReportClosed", kestra, {"/T"}, Output::closed, badDescriptor},
                      WriteCase{"KestraReportReaderGone", kestra, {"/T"}, Output::closedPipe, nullptr},
                      WriteCase{"KestraUsageFull", kestra, {"/X"}, Output::full, noSpace}),
    [](const ::testing::TestParamInfo<WriteCase>& row) { return std::string(row.param.name); });

// The mount table's path as this process sees it, and as the program it becomes sees it.
std::string ownTablePath()
{
    return "/proc/" + std::to_string(getpid()) + "/mountinfo";
}

// The sanitizers of a sanitized build read /proc of their own: without it they can look for no
// leaks, and their notes on that are not the program's.
bool withoutLeakCheck()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string more = options != nullptr && *options != '\0' ? std::string(options) + ":" : std::string();
    return setenv("ASAN_OPTIONS", (more + "detect_leaks=0").c_str(), 1) == 0;
}

std::string withoutSanitizerNotes(const std::string& text)
{
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string line = text.substr(at, end - at);
        if (!line.starts_with("==")) {
            kept += line;
        }
        at = end;
    }
    return kept;
}

struct TableCase {
    const char* name;
    const char* told; // after "cannot read the mount table /proc/self/mountinfo: "
    // In a mount namespace of the child's own, with a folder of the test's for what it makes.
    std::function<bool(const std::string& folder)> arrange;
};

void PrintTo(const TableCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class UnreadableTable : public ::testing::TestWithParam<TableCase> {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounts need root";
        }
        char folder[] = "/tmp/kestra-table-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
        folder_ = folder;
    }

    void TearDown() override
    {
        if (!folder_.empty()) {
            std::system(("rm -rf " + folder_).c_str());
        }
    }

    std::string folder_;
};

TEST_P(UnreadableTable, IsAnErrorNotAnEmptyReport)
{
    const TableCase& c = GetParam();
    for (const Program& program : {kestdos, kestra}) {
        SCOPED_TRACE(program.name);
        const std::string place = folder_ + "/" + program.name;
        ASSERT_EQ(mkdir(place.c_str(), 0755), 0) << std::strerror(errno);
        const ProgramRun outcome = run(program.path, {"/T"}, Output::pipe, [&] {
            return withoutLeakCheck() && enterPrivateMountNamespace().empty() && c.arrange(place);
        });
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(withoutSanitizerNotes(outcome.errors),
                  std::string(program.name) + ": cannot read the mount table /proc/self/mountinfo: " + c.told + "\n");
    }
}

bool bindOver(const std::string& source, const std::string& target)
{
    return mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, UnreadableTable,
    ::testing::Values(TableCase{"ProcNotMounted", "No such file or directory",
                                [](const std::string&) { return umount2("/proc", MNT_DETACH) == 0; }},
                      // Only a folder can be bound over a folder: the process's own, which holds the table.
                      TableCase{"Folder", "Is a directory",
                                [](const std::string& folder) {
                                    return mkdir((folder + "/mountinfo").c_str(), 0755) == 0
                                        && bindOver(folder, "/proc/" + std::to_string(getpid()));
                                }},
                      // Opened blocking, a FIFO without a writer would hold the program for ever.
                      TableCase{"Fifo", "Wrong medium type",
                                [](const std::string& folder) {
                                    const std::string fifo = folder + "/fifo";
                                    return mkfifo(fifo.c_str(), 0644) == 0 && bindOver(fifo, ownTablePath());
                                }},
                      // A copy of the real table is still not the system's.
                      TableCase{"CopyOnAnotherFileSystem", "Wrong medium type",
                                [](const std::string& folder) {
                                    const std::string copy = folder + "/mountinfo";
                                    {
                                        std::ifstream table("/proc/self/mountinfo");
                                        std::ofstream(copy) << table.rdbuf();
                                    }
                                    return bindOver(copy, ownTablePath());
                                }}),
    [](const ::testing::TestParamInfo<TableCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace kestra::testing
