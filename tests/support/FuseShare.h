#pragma once

#include "platform/linux/mounts/MountTable.h"

#include <algorithm>
#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace kestra::testing {

// Whether the mount table has a mount at target. The tests that use it link the drive model.
inline bool isMounted(const std::string& target)
{
    auto table = linuxos::readMountInfo("/proc/self/mountinfo");
    return !table.isError()
        && std::ranges::any_of(table.value(), [&](const linuxos::MountRecord& each) { return each.target == target; });
}

// Starts the tests' FUSE file system with its arguments (the program first) and waits, up to
// ten seconds, until it is mounted at target. The server's pid, 0 where it could not start;
// isMounted(target) tells whether it mounted.
inline pid_t startFuseServer(std::vector<std::string> arguments, const std::string& target)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t server = 0;
    if (posix_spawn(&server, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return 0;
    }
    for (int tries = 0; tries < 500 && !isMounted(target); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return server;
}

} // namespace kestra::testing
