// The model against real mounts, made in a private mount namespace (needs root).
#include "platform/linux/DriveModel.h"
#include "platform/linux/MountTable.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestra::host {
namespace {

using namespace std::chrono_literals;

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string output(const std::string& command)
{
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        text += chunk;
    pclose(pipe);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

bool isMounted(const std::string& target)
{
    auto table = readMountInfo("/proc/self/mountinfo");
    if (table.isError())
        return false;
    for (const MountRecord& record : table.value())
        if (record.target == target)
            return true;
    return false;
}

// The drive index whose mount point is target.
std::optional<unsigned> indexOf(const DriveModel& model, const std::string& target)
{
    for (unsigned index = 2; index <= 25; ++index) {
        const HostDrive* drive = model.drive(index);
        if (drive != nullptr && drive->mountPoint == target)
            return index;
    }
    return std::nullopt;
}

unsigned driveCount(const DriveModel& model)
{
    unsigned count = 0;
    for (unsigned index = 2; index <= 25; ++index)
        count += model.drive(index) != nullptr;
    return count;
}

void expectFiguresOfStatvfs(const HostAllocation& allocation, const std::string& target)
{
    struct statvfs figures {};
    ASSERT_EQ(statvfs(target.c_str(), &figures), 0);
    EXPECT_EQ(allocation.unitBytes, figures.f_frsize);
    EXPECT_EQ(allocation.totalUnits, figures.f_blocks);
    EXPECT_EQ(allocation.availableUnits, figures.f_bavail);
}

class MountNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = testing::enterPrivateMountNamespace(); !why.empty())
            GTEST_SKIP() << why;
        char pattern[] = "/tmp/kestra-mounts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        for (pid_t server : servers_) {
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
        }
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        for (const std::string& loop : loops_)
            run("losetup -d " + loop);
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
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
        ASSERT_EQ(run("mount " + arguments + " " + target), 0) << "mount " << arguments << " " << target;
        mounts_.push_back(target);
    }

    // Runs the tests' FUSE file system at target and waits until it is mounted.
    void startFuse(const char* mode, const std::string& target, const std::string& options)
    {
        std::vector<std::string> args{KESTRA_FUSE_SHARE, mode, path("statfs-calls"), target, "-f", "-o", options};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t server = 0;
        ASSERT_EQ(posix_spawn(&server, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        servers_.push_back(server);
        mounts_.push_back(target);
        for (int tries = 0; tries < 500 && !isMounted(target); ++tries)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(isMounted(target)) << "the FUSE file system did not mount";
    }

    std::string readFileText(const std::string& name) const
    {
        std::ifstream file(path(name));
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string dir_;
    std::vector<std::string> mounts_;
    std::vector<std::string> loops_;
    std::vector<pid_t> servers_;
};

struct ImageCase {
    const char* fsType;
    const char* size;
    const char* mkfs;
    const char* label; // as the model answers it: at most 11 bytes
    std::uint32_t serial;
};

TEST_F(MountNamespaceTest, LoopImagesAnswerTypeLabelSerialAndFigures)
{
    const ImageCase cases[] = {
        {"ext4", "32M", "mkfs.ext4 -q -F -L 'KESTRA EXT4' -U 1a2b3c4d-0000-4000-8000-000000000001", "KESTRA EXT4",
            0x1A2B3C4D},
        {"xfs", "300M", "mkfs.xfs -q -f -L KESTRAXFS -m uuid=2b3c4d5e-0000-4000-8000-000000000002", "KESTRAXFS",
            0x2B3C4D5E},
        {"btrfs", "128M", "mkfs.btrfs -q -f -L kestra-btrfs-volume -U 3c4d5e6f-0000-4000-8000-000000000003",
            "kestra-btrf", 0x3C4D5E6F},
    };
    for (const ImageCase& image : cases) {
        SCOPED_TRACE(image.fsType);
        const std::string file = path(std::string(image.fsType) + ".img");
        ASSERT_EQ(run(std::string("truncate -s ") + image.size + " " + file + " && " + image.mkfs + " " + file), 0);
        const std::string target = makeDir(image.fsType);
        mountAt("-o loop " + file, target);

        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        const HostDrive* drive = model->drive(*index);
        EXPECT_EQ(drive->attach, Attach::local);
        EXPECT_EQ(drive->fsType, image.fsType);
        EXPECT_TRUE(drive->source.starts_with("/dev/loop")) << drive->source;

        HostVolume volume;
        ASSERT_EQ(model->volume(*index, volume), 0);
        EXPECT_EQ(volume.label, image.label);
        EXPECT_EQ(volume.serial, image.serial);

        bool removable = true;
        ASSERT_EQ(model->removable(*index, removable), 0);
        EXPECT_FALSE(removable);

        HostAllocation allocation;
        ASSERT_EQ(model->allocation(*index, allocation), 0);
        EXPECT_EQ(allocation.sectorSize, 512u);
        expectFiguresOfStatvfs(allocation, target);
    }
}

TEST_F(MountNamespaceTest, TwoKilobyteSectorsMarkACdDrive)
{
    const std::string file = path("cd.img");
    ASSERT_EQ(run("truncate -s 64M " + file), 0);
    const std::string loop = output("losetup --find --show --sector-size 2048 " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    ASSERT_EQ(run("mkfs.ext4 -q -F -L CDLIKE " + loop), 0);
    const std::string target = makeDir("cd");
    mountAt(loop, target);

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    HostAllocation allocation;
    ASSERT_EQ(model->allocation(*index, allocation), 0);
    EXPECT_EQ(allocation.sectorSize, 2048u);
    expectFiguresOfStatvfs(allocation, target);
    EXPECT_EQ(fitAllocation(allocation, 0xFFFF).bytesPerSector, 2048u);
}

TEST_F(MountNamespaceTest, SquashfsImageGetsNoLetter)
{
    const std::string content = makeDir("content");
    ASSERT_EQ(run("echo data > " + content + "/file"), 0);
    const std::string file = path("image.squashfs");
    ASSERT_EQ(run("mksquashfs " + content + " " + file + " -quiet -noappend"), 0);

    auto model = makeLinuxDriveModel();
    model->refresh();
    const unsigned before = driveCount(*model);

    const std::string target = makeDir("squash");
    mountAt("-t squashfs -o loop,ro " + file, target);
    model->refresh();
    EXPECT_FALSE(indexOf(*model, target));
    EXPECT_EQ(driveCount(*model), before);
}

TEST_F(MountNamespaceTest, BindMountAndSubvolumeKeepTheLetterOfTheFirstMount)
{
    const std::string file = path("btrfs.img");
    ASSERT_EQ(run("truncate -s 128M " + file + " && mkfs.btrfs -q -f " + file), 0);
    const std::string first = makeDir("first");
    mountAt("-o loop " + file, first);
    ASSERT_EQ(run("btrfs subvolume create " + first + "/sub"), 0);
    const std::string device = output("findmnt -no SOURCE " + first);

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, first);
    ASSERT_TRUE(index);
    const unsigned count = driveCount(*model);

    const std::string subvolume = makeDir("subvolume");
    mountAt("-o subvol=sub " + device, subvolume);
    const std::string bound = makeDir("bound");
    mountAt("--bind " + first, bound);
    model->refresh();
    EXPECT_EQ(indexOf(*model, first), index);
    EXPECT_EQ(driveCount(*model), count);

    // The first mount goes; the file system keeps its letter through the next one.
    ASSERT_EQ(umount2(first.c_str(), 0), 0);
    model->refresh();
    EXPECT_EQ(indexOf(*model, subvolume), index);
    EXPECT_EQ(driveCount(*model), count);
}

TEST_F(MountNamespaceTest, FuseNetworkShareIsARemoteDrive)
{
    const std::string target = makeDir("share");
    startFuse("share", target, "fsname=host:/export,subtype=sshfs");

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    const HostDrive* drive = model->drive(*index);
    EXPECT_EQ(drive->attach, Attach::remote);
    EXPECT_EQ(drive->fsType, "fuse.sshfs");
    EXPECT_EQ(drive->source, "host:/export");

    HostAllocation allocation;
    ASSERT_EQ(model->allocation(*index, allocation), 0);
    EXPECT_EQ(allocation.unitBytes, 4096u);
    EXPECT_EQ(allocation.totalUnits, 25600u);
    EXPECT_EQ(allocation.availableUnits, 12000u);
    EXPECT_EQ(allocation.sectorSize, 512u);
    expectFiguresOfStatvfs(allocation, target);

    bool removable = true;
    EXPECT_EQ(model->removable(*index, removable), 0);
    EXPECT_FALSE(removable);
    HostVolume volume;
    EXPECT_EQ(model->volume(*index, volume), ENODATA);

    // The query child that answered has been waited for: no zombie waits for the next survey.
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(ended.si_pid, 0);
}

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
        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        HostAllocation allocation;
        HostVolume volume;
        int first = index ? model->allocation(*index, allocation) : -1;
        int label = index ? model->volume(*index, volume) : -1;
        model->refresh();
        int again = index ? model->allocation(*index, allocation) : -1;
        std::printf("%s %d %d %d\n", index ? model->drive(*index)->fsType.c_str() : "none", first, label, again);
        std::fflush(stdout);
        model.reset();
        _exit(0);
    }
    close(report[1]);
    std::string text;
    char chunk[256];
    for (;;) {
        // A guard against a hang, not a measure: the bound is 2 s.
        pollfd entry{report[0], POLLIN, 0};
        if (poll(&entry, 1, 60000) <= 0)
            break;
        ssize_t got = read(report[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(report[0]);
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
    EXPECT_EQ(text, "fuse.stuckfs " + std::to_string(ETIMEDOUT) + " " + std::to_string(ETIMEDOUT) + " "
            + std::to_string(ETIMEDOUT) + "\n");
    // Asked once: the second survey did not ask the stuck drive again.
    EXPECT_EQ(readFileText("statfs-calls"), "1\n");
}

} // namespace
} // namespace kestra::host
