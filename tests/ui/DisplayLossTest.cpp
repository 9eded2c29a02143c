#include "tests/ui/DesktopSession.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

// The X server going away under a running window: Qt ends the process from inside its event
// loop, and that end must be an orderly one, not a crash in the teardown.
namespace kestra::testing {
namespace {

TEST(DisplayLoss, TheWindowEndsWithoutACrashWhenItsServerGoes)
{
    auto desktop = std::make_unique<DesktopSession>();
    const std::string why = desktop->start(1024, 768);
    ASSERT_EQ(why, "");
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        setenv("DISPLAY", desktop->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // An end from inside the event loop leaves Qt's objects to the process's end, on purpose;
        // under the sanitizers only a crash counts here, not what was left.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execl(KESTRA_PROGRAM, KESTRA_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the window is up and idle
    desktop.reset();
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status));
}

} // namespace
} // namespace kestra::testing
