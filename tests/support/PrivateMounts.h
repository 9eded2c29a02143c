#pragma once

// What a test makes in a private mount namespace of its own (needs root): a folder under /tmp,
// and the mounts and FUSE servers it remembers, all undone at its end.
#include "tests/support/FuseShare.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace kestra::testing {

class PrivateMounts {
protected:
    // Enters the namespace, or skips the test with why it cannot, and makes the folder from
    // pattern (a name ending in XXXXXX).
    void enterWithFolder(std::string pattern)
    {
        if (const std::string why = enterPrivateMountNamespace(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    // Runs program, the tests' FUSE file system, at target, counting its calls in countFile, and
    // waits until it is mounted.
    void serveFuse(const std::string& program, const std::string& mode, const std::string& countFile,
                   const std::string& target, const std::string& options)
    {
        const pid_t server = startFuseServer({program, mode, countFile, target, "-f", "-o", options}, target);
        ASSERT_NE(server, 0);
        servers_.push_back(server);
        mounts_.push_back(target);
        ASSERT_TRUE(isMounted(target)) << "the FUSE file system did not mount";
    }

    // The FUSE servers killed: a request one of them had taken ends.
    void stopServers()
    {
        for (pid_t server : servers_) {
            kill(server, SIGKILL);
        }
        for (pid_t server : servers_) {
            waitpid(server, nullptr, 0);
        }
        servers_.clear();
    }

    // The servers stopped and the mounts undone, the last first; then beforeRemoving, and the
    // folder removed.
    void release(const std::function<void()>& beforeRemoving = {})
    {
        stopServers();
        for (auto target = mounts_.rbegin(); target != mounts_.rend(); ++target) {
            umount2(target->c_str(), MNT_DETACH);
        }
        if (beforeRemoving) {
            beforeRemoving();
        }
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

    std::string dir_;
    std::vector<std::string> mounts_;
    std::vector<pid_t> servers_;
};

} // namespace kestra::testing
