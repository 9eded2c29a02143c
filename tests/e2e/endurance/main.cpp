#include "platform/pm/RuntimeFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

// The windowed edition needs a window system: offscreen unless told otherwise.
int main(int argc, char** argv)
{
    // glibc counts the blocks its per-thread cache keeps for reuse as in use: without that cache
    // the heap in use is what the program holds, not how its allocations happened to come and go.
    // The setting is read at the start of a process, so the program starts itself again with it.
    if (std::getenv("GLIBC_TUNABLES") == nullptr) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
        execv("/proc/self/exe", argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
