#pragma once

// The fixture of the tests against real mounts, made in a private mount namespace (needs root):
// what a test mounts, serves over FUSE or attaches to a loop device is undone after it.
#include "platform/linux/DriveModel.h"
#include "platform/linux/query/QueryChild.h"
#include "tests/support/ErrorCode.h"
#include "tests/support/FuseShare.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kestra::linuxos::mounttests {

using namespace std::chrono_literals;
using testing::errorCode;
using testing::isMounted;
using testing::startFuseServer;

int run(const std::string& command);

std::string output(const std::string& command);

// The wait on each read of what a child writes: a guard against a hang, not a measure.
constexpr int childBoundMilliseconds = 60000;

// What a child writes on fd until it closes it; fd is closed.
inline std::string readToEnd(int fd)
{
    return testing::readToEnd(fd, childBoundMilliseconds);
}

// The drive index whose mount point is target.
std::optional<unsigned> indexOf(const DriveModel& model, const std::string& target);

void expectFiguresOfStatvfs(const HostAllocation& allocation, const std::string& target);

// Processes that hold an entry of folder open: the queries that still wait.
unsigned waitingQueries(const std::string& folder);

// The entries of folder: the claims of the queries that still wait.
std::vector<std::string> claimEntries(const std::string& folder);

// The memory the query children since before ran in (count of them at least, other mounts of
// the machine may have been asked too): shared with the program in a build known to be
// uninstrumented, copied (forked) in the sanitizers' build. A silent fallback to a fork fails
// here.
void expectQueryChildrenSince(const QueryChildrenStarted& before, unsigned count);

// kestdos /T as an ordinary user (nobody), as most users run it. The build may lie under a
// folder nobody cannot enter (a home of mode 0700): nobody runs a copy in folder, which it can.
std::string reportAsOrdinaryUser(const std::string& folder);

// From here on this process and what it starts are answered no label and no UUID by the kernel,
// as by one older than those ioctls; false where seccomp is refused.
bool refuseTheKernelsVolumeIds();

class MountNamespaceTest : public ::testing::Test, protected testing::PrivateMounts {
protected:
    void SetUp() override { enterWithFolder("/tmp/kestra-mounts-XXXXXX"); }

    void TearDown() override
    {
        release([this] {
            for (const std::string& loop : loops_) {
                run("losetup -d " + loop);
            }
        });
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string makeDir(const std::string& name)
    {
        std::filesystem::create_directories(path(name));
        return path(name);
    }

    // mount ARGS TARGET, remembered for clean-up.
    void mountAt(const std::string& arguments, const std::string& target)
    {
        // Tests running side by side may take the loop device mount(8) found free: it is
        // asked again.
        int status = run("mount " + arguments + " " + target);
        for (int tries = 0; status != 0 && tries < 5; ++tries) {
            std::this_thread::sleep_for(200ms);
            status = run("mount " + arguments + " " + target);
        }
        ASSERT_EQ(status, 0) << "mount " << arguments << " " << target;
        mounts_.push_back(target);
    }

    // Runs the tests' FUSE file system at target and waits until it is mounted.
    void startFuse(const std::string& mode, const std::string& target, const std::string& options,
                   const std::string& countFile = "statfs-calls")
    {
        serveFuse(fuseShare_, mode, path(countFile), target, options);
    }

    std::string readFileText(const std::string& name) const
    {
        std::ifstream file(path(name));
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // An ext4 image of its own, loop-mounted at target.
    void mountImage(const std::string& name, const std::string& target)
    {
        const std::string file = path(name + ".img");
        ASSERT_EQ(run("truncate -s 32M " + file + " && mkfs.ext4 -q -F -L " + name + " " + file), 0);
        mountAt("-o loop " + file, target);
    }

    // Runs survey in a child process, as one run of a program, and gives what it printed.
    template <typename Survey>
    std::string runChild(Survey survey)
    {
        return testing::answerOfChild(survey, childBoundMilliseconds).text;
    }

    // A share at target that never answers, with a runtime folder of the test's own whose
    // queries folder holds the entries of the queries that wait.
    void startDeadShare(std::string& queries, std::string& target)
    {
        ASSERT_NO_FATAL_FAILURE(useRuntimeFolder(queries));
        target = makeDir("dead");
        startFuse("stuck", target, "fsname=host:/dead,subtype=sshfs");
    }

    // A runtime folder of the test's own, on a tmpfs as the system's are, whose queries folder
    // holds the claims.
    void useRuntimeFolder(std::string& queries)
    {
        const std::string runtime = makeDir("runtime");
        mountAt("-t tmpfs -o size=1M,mode=0700 kestra-test-runtime", runtime);
        ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1), 0);
        queries = runtime + "/kestra";
    }

    // /run, /dev/shm and /tmp of this namespace's own, empty tmpfs mounts as a system's are, so
    // that claims made here stay here; the test's folder is made again in the new /tmp.
    void usePrivateClaimPlaces()
    {
        // The build tree may lie under one of the places replaced here: the programs the test
        // runs come along into the test's new folder.
        const std::string fuseShare = fileBytes(KESTRA_FUSE_SHARE);
        const std::string kestdos = fileBytes(KESTDOS_PROGRAM);
        ASSERT_FALSE(fuseShare.empty() || kestdos.empty());
        mountAt("-t tmpfs -o size=1M,mode=0755 kestra-test-run", "/run");
        mountAt("-t tmpfs -o size=1M,mode=1777 kestra-test-shm", "/dev/shm");
        // Room for the programs, debug information and all.
        mountAt("-t tmpfs -o size=128M,mode=1777 kestra-test-tmp", "/tmp");
        std::filesystem::create_directories(dir_);
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        fuseShare_ = dir_ + "/kestra_test_fuse_share";
        for (const auto& [file, bytes] : {std::pair{fuseShare_, &fuseShare}, std::pair{dir_ + "/kestdos", &kestdos}}) {
            std::ofstream(file, std::ios::binary) << *bytes;
            std::filesystem::permissions(file, std::filesystem::perms(0755));
        }
    }

    static std::string fileBytes(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The FUSE servers killed: a query waiting on one of them ends, and so does its entry in folder.
    void stopServersAndAwaitTheirQueries(const std::string& folder)
    {
        stopServers();
        for (int tries = 0; tries < 500 && waitingQueries(folder) != 0; ++tries) {
            std::this_thread::sleep_for(20ms);
        }
    }

    std::string fuseShare_ = KESTRA_FUSE_SHARE;
    std::vector<std::string> loops_;
};

} // namespace kestra::linuxos::mounttests
