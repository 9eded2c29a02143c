// Which of Qt's platforms kestra opens its window on: the ones that show pixels, whether an X
// server answers or not; offscreen and minimal show nothing, so the text report is written.
#include "tests/support/RunProgram.h"
#include "tests/ui/DesktopSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace kestra::testing {
namespace {

// Whether a socket of process listens on TCP port, as its network namespace's tables say.
bool listensOn(pid_t process, unsigned port)
{
    char local[8];
    std::snprintf(local, sizeof local, ":%04X", port);
    for (const char* table : {"tcp", "tcp6"}) {
        std::ifstream lines("/proc/" + std::to_string(process) + "/net/" + table);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot;
            std::string address;
            std::string remote;
            std::string state;
            fields >> slot >> address >> remote >> state;
            if (address.ends_with(local) && state == "0A") {
                return true;
            }
        }
    }
    return false;
}

// A network namespace of the child's own, with its loopback up: the vnc server listens on
// every address, and there loopback is the only one.
std::string enterOwnNetwork()
{
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return std::string("no network namespace of its own for the vnc server: ") + std::strerror(errno);
    }
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", sizeof loopback.ifr_name - 1);
    loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    if (control < 0 || ioctl(control, SIOCSIFFLAGS, &loopback) != 0) {
        return std::string("loopback does not come up: ") + std::strerror(errno);
    }
    close(control);
    return {};
}

TEST(WindowPlatform, VncShowsTheWindow)
{
    constexpr unsigned port = 5917;
    int said[2];
    ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(said[0]);
        std::string why = enterOwnNetwork();
        if (why.empty()) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("QT_QPA_PLATFORM", ("vnc:size=640x480:port=" + std::to_string(port)).c_str(), 1);
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
            execl(KESTRA_PROGRAM, KESTRA_PROGRAM, "/T", static_cast<char*>(nullptr));
            why = std::string("cannot start " KESTRA_PROGRAM ": ") + std::strerror(errno);
        }
        static_cast<void>(write(said[1], why.data(), why.size()));
        _exit(127);
    }
    close(said[1]);
    char why[256] = {};
    const ssize_t got = read(said[0], why, sizeof why - 1);
    close(said[0]);
    if (got > 0) {
        waitpid(program, nullptr, 0);
        GTEST_SKIP() << why;
    }
    // The minute is a guard against a program that never gets there, not a measure.
    bool listening = false;
    int status = 0;
    bool ended = false;
    for (int wait = 0; wait < 1200 && !listening && !ended; ++wait) {
        listening = listensOn(program, port);
        ended = waitpid(program, &status, WNOHANG) == program;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    EXPECT_TRUE(listening) << "no vnc server on port " << port
                           << (ended ? " (the program ended: it wrote the text report)" : "");
}

// kestra /T with DISPLAY naming a live X server and QT_QPA_PLATFORM set to platform.
ProgramRun runOnPlatform(const std::string& display, const std::string& platform)
{
    return runWithoutTerminal(KESTRA_PROGRAM, {"/T"},
                              RunSetting().with("DISPLAY", display).with("QT_QPA_PLATFORM", platform));
}

TEST(WindowPlatform, OffscreenAndMinimalWriteTheTextReportThoughAServerAnswers)
{
    auto desktop = std::make_unique<DesktopSession>();
    const std::string why = desktop->start(800, 600);
    ASSERT_EQ(why, "") << "the desktop could not be had";
    for (const char* platform : {"offscreen", "minimal", "offscreen;xcb"}) {
        SCOPED_TRACE(platform);
        const ProgramRun run = runOnPlatform(desktop->display(), platform);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.output.find("\n*** KESTRA  - disk space of drives C: to Z: ***\n"), std::string::npos)
            << run.output;
    }
}

} // namespace
} // namespace kestra::testing
