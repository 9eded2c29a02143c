// The bounded query of shares that are stuck, dead or slow: each waits its bound once, across
// runs too, and its child leaves the program as it was.
#include "platform/linux/query/BoundedQuery.h"
#include "platform/linux/query/MountQuery.h"
#include "platform/linux/query/QueryChild.h"
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestra::linuxos::mounttests {
namespace {

TEST_F(MountNamespaceTest, StuckDriveFailsOnceWithinTheBoundAndTheProgramStillEnds)
{
    const std::string target = makeDir("stuck");
    startFuse("stuck", target, "fsname=stuckfs,subtype=stuckfs");

    // The survey runs in a child, as a program would; its report comes through a pipe
    // that reaches its end only when nothing of that program holds it any longer.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t program = fork();
    ASSERT_NE(program, -1);
    if (program == 0) {
        close(report[0]);
        dup2(report[1], STDOUT_FILENO);
        const QueryChildrenStarted before = queryChildrenStarted();
        auto model = makeLinuxDriveModel();
        model->refresh();
        expectQueryChildrenSince(before, 1);
        const bool asExpected = !::testing::Test::HasFailure();
        auto index = indexOf(*model, target);
        const auto start = std::chrono::steady_clock::now();
        int first = index ? errorCode(model->allocation(*index)) : -1;
        int label = index ? errorCode(model->volume(*index)) : -1;
        model->refresh();
        int again = index ? errorCode(model->allocation(*index)) : -1;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                  - start);
        std::printf("%s %d %d %d %s\n%lld\n", index ? model->drive(*index)->fsType.c_str() : "none", first, label,
                    again, asExpected ? "as-expected" : "other-child", static_cast<long long>(waited.count()));
        std::fflush(stdout);
        model.reset();
        _exit(0);
    }
    close(report[1]);
    const std::string text = readToEnd(report[0]);
    int status = 0;
    pid_t ended = waitpid(program, &status, WNOHANG);
    for (int tries = 0; ended == 0 && tries < 3000; ++tries) {
        std::this_thread::sleep_for(20ms);
        ended = waitpid(program, &status, WNOHANG);
    }
    if (ended == 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        FAIL() << "the program did not end";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream lines(text);
    std::string answers;
    long long waitedMs = -1;
    std::getline(lines, answers);
    lines >> waitedMs;
    EXPECT_EQ(answers,
              "fuse.stuckfs " + std::to_string(ETIMEDOUT) + " " + std::to_string(ETIMEDOUT) + " "
                  + std::to_string(EALREADY) + " as-expected");
    // The first query waits out the 2 s bound, the later ones not at all; the slack is for a
    // loaded machine, not for a longer bound.
    EXPECT_GE(waitedMs, 0);
    EXPECT_LT(waitedMs, 3500) << "the stuck drive held the survey past its bound";
    // Asked once: the second survey did not ask the stuck drive again.
    EXPECT_EQ(readFileText("statfs-calls"), "1\n");
}

// The query's child may share the program's memory: it must leave the program's errno and
// signal mask as they were, and a signal sent to the child must not run the program's handlers.
TEST_F(MountNamespaceTest, QueryChildLeavesTheProgramsStateAsItWas)
{
    const std::string target = makeDir("stuck");
    startFuse("stuck", target, "fsname=stuckfs,subtype=stuckfs");
    struct statx status {};
    ASSERT_EQ(statx(AT_FDCWD, target.c_str(), AT_STATX_DONT_SYNC, STATX_MNT_ID, &status), 0);
    const MountIdentity stuck{target.c_str(), static_cast<int>(status.stx_mnt_id),
                              makedev(status.stx_dev_major, status.stx_dev_minor)};
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);

    int answers[2];
    ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
    errno = 0;
    auto missing = startQueryChild(MountIdentity{"/nonexistent/kestra", 1, 0}, answers[1], Claim{});
    ASSERT_FALSE(missing.isError());
    EXPECT_EQ(missing.value().sharesMemory, KESTRA_EXPECT_SHARED_CHILD != 0);
    EXPECT_NE(missing.value().pidfd.get(), -1) << "no pidfd from a kernel that has them";
    close(answers[1]);
    MountAnswers told;
    EXPECT_EQ(read(answers[0], &told, sizeof told), static_cast<ssize_t>(sizeof told));
    close(answers[0]);
    EXPECT_EQ(waitpid(missing.value().pid, nullptr, 0), missing.value().pid);
    EXPECT_EQ(told.reachError, ENOENT);
    EXPECT_EQ(errno, 0) << "the child's failed open wrote the program's errno";

    ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
    auto waiting = startQueryChild(stuck, answers[1], Claim{});
    ASSERT_FALSE(waiting.isError());
    close(answers[1]);
    std::string blocked;
    for (int tries = 0; tries < 100 && blocked.empty(); ++tries) {
        std::ifstream statusFile("/proc/" + std::to_string(waiting.value().pid) + "/status");
        for (std::string line; std::getline(statusFile, line);) {
            if (line.starts_with("SigBlk:")) {
                blocked = line.substr(line.find_first_not_of(" \t", 7));
            }
        }
    }
    // Every signal, the C library's own two (32 and 33) too; the kernel keeps SIGKILL and SIGSTOP.
    const unsigned long long mask = std::stoull(blocked, nullptr, 16);
    for (int signal = 1; signal <= 64; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            EXPECT_NE(mask & (1ULL << (signal - 1)), 0u) << "signal " << signal << " reaches the child";
        }
    }
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
    for (int signal = 1; signal < SIGRTMIN; ++signal) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << "signal " << signal;
    }
    // A request the server has taken holds the child even against SIGKILL, until the server ends.
    waiting.value().kill();
    stopServers();
    EXPECT_TRUE(waiting.value().reap(true));
    close(answers[0]);
}

TEST_F(MountNamespaceTest, NeverAnsweringShareWaitsOnceAcrossRuns)
{
    std::string queries;
    std::string target;
    ASSERT_NO_FATAL_FAILURE(startDeadShare(queries, target));

    // One run: a survey and the allocation query, its result and how long it took.
    auto oneRun = [&] {
        const auto start = std::chrono::steady_clock::now();
        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        const int result = index ? errorCode(model->allocation(*index)) : -1;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                - start);
        return std::to_string(result) + " " + std::to_string(took.count());
    };
    std::vector<long> times;
    for (int runs = 0; runs < 5; ++runs) {
        std::istringstream answer(runChild(oneRun));
        int result = 0;
        long took = 0;
        answer >> result >> took;
        // The first run's query passes the bound; later runs find it still waiting.
        EXPECT_EQ(result, runs == 0 ? ETIMEDOUT : EALREADY) << "run " << runs;
        times.push_back(took);
    }
    // The first run waits the bound (2 s); the others find its query still waiting and wait
    // for nothing: generous slack, the bound is what they must stay clear of.
    EXPECT_GE(times[0], 1900);
    for (std::size_t later = 1; later < times.size(); ++later) {
        EXPECT_LT(times[later], 1000) << "run " << later;
    }
    EXPECT_EQ(waitingQueries(queries), 1u);
    EXPECT_EQ(claimEntries(queries).size(), 1u);
    EXPECT_EQ(readFileText("statfs-calls"), "1\n");

    // The server goes away: its query ends and removes its claim, with no run of the program
    // left to see it, and the next run asks again.
    stopServersAndAwaitTheirQueries(queries);
    EXPECT_EQ(waitingQueries(queries), 0u);
    for (int tries = 0; tries < 500 && !claimEntries(queries).empty(); ++tries) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(claimEntries(queries).empty()) << claimEntries(queries).front();
    std::istringstream answer(runChild(oneRun));
    int result = 0;
    answer >> result;
    EXPECT_EQ(result, ENOTCONN);
    EXPECT_TRUE(claimEntries(queries).empty());
}

TEST_F(MountNamespaceTest, RefreshAsksAgainOnceTheWaitingQueryHasEnded)
{
    std::string queries;
    std::string target;
    ASSERT_NO_FATAL_FAILURE(startDeadShare(queries, target));

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    EXPECT_EQ(errorCode(model->allocation(*index)), ETIMEDOUT);
    model->refresh();
    EXPECT_EQ(errorCode(model->allocation(*index)), EALREADY);
    stopServersAndAwaitTheirQueries(queries);
    model->refresh();
    EXPECT_EQ(errorCode(model->allocation(*index)), ENOTCONN);
}

// However many shares are dead, a survey waits one bound for them in all.
TEST_F(MountNamespaceTest, ThreeDeadSharesTakeOneBound)
{
    std::string queries;
    ASSERT_NO_FATAL_FAILURE(useRuntimeFolder(queries));
    std::vector<std::string> targets;
    for (const char* name : {"dead-a", "dead-b", "dead-c"}) {
        targets.push_back(makeDir(name));
        startFuse("stuck", targets.back(), std::string("fsname=host:/") + name + ",subtype=sshfs",
                  std::string(name) + "-calls");
    }
    const auto start = std::chrono::steady_clock::now();
    auto model = makeLinuxDriveModel();
    model->refresh();
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        EXPECT_EQ(errorCode(model->allocation(*index)), ETIMEDOUT);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * queryBound);
    EXPECT_EQ(claimEntries(queries).size(), 3u);
}

} // namespace
} // namespace kestra::linuxos::mounttests
