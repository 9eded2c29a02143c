// The figures of real mounts as the kernel answers them, and mounts gone or replaced since the
// table was read, which must not answer another's.
#include "platform/linux/query/QueryChild.h"
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

namespace kestra::linuxos::mounttests {
namespace {

// Follows one share from the mount table to its figures: it must be classed as remote from its
// file system type, be asked by a query child, and answer the kernel's own numbers.
TEST_F(MountNamespaceTest, FuseNetworkShareIsARemoteDrive)
{
    const std::string target = makeDir("share");
    startFuse("share", target, "fsname=host:/export,subtype=sshfs");

    // The counters run on through the process, so the snapshot must come before the refresh; only
    // the difference says what this survey started.
    const QueryChildrenStarted before = queryChildrenStarted();
    auto model = makeLinuxDriveModel();
    model->refresh();
    expectQueryChildrenSince(before, 1);
    auto index = indexOf(*model, target);
    // Stops the test here, because the index is dereferenced from now on. The drive pointer needs
    // no such check: indexOf returns an index only where the model has a drive.
    ASSERT_TRUE(index);
    const HostDrive* drive = model->drive(*index);
    EXPECT_EQ(drive->attach, Attach::remote);
    EXPECT_EQ(drive->fsType, "fuse.sshfs");
    EXPECT_EQ(drive->source, "host:/export");

    const auto figures = model->allocation(*index);
    ASSERT_EQ(errorCode(figures), 0);
    const HostAllocation& allocation = figures.value();
    EXPECT_EQ(allocation.unitBytes, 4096u);
    EXPECT_EQ(allocation.totalUnits, 25600u);
    EXPECT_EQ(allocation.availableUnits, 12000u);
    EXPECT_EQ(allocation.sectorSize, 512u);
    expectFiguresOfStatvfs(allocation, target);

    const auto removable = model->removable(*index);
    ASSERT_EQ(errorCode(removable), 0);
    EXPECT_FALSE(removable.value());
    // The missing volume data is an answer of its own and does not make the drive unready: the
    // allocation above succeeded.
    EXPECT_EQ(errorCode(model->volume(*index)), ENODATA);
    // Nothing was asked that would only give a label: over a network each question is a trip
    // to the server.
    EXPECT_EQ(readFileText("statfs-calls-opendir"), "");

    // The query child that answered has been waited for: no zombie waits for the next survey.
    siginfo_t ended{};
    // WNOHANG returns at once and WNOWAIT leaves an ended child in place. The call succeeds with
    // si_pid 0 when children exist but none has ended; without any child it would fail with
    // ECHILD.
    ASSERT_EQ(waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(ended.si_pid, 0);
}

// The local volume is in the table when the survey starts and vanishes while the share is still
// silent. The share must keep its own figures, and the volume must answer ESTALE.
TEST_F(MountNamespaceTest, VolumeUnmountedWhileASlowShareHoldsTheSurveyIsNotReady)
{
    const std::string slow = makeDir("slow");
    // The numbers are block size, blocks, available blocks and the delay of the answer in
    // milliseconds.
    startFuse("4096,1000,500,1000", slow, "fsname=host:/slow,subtype=sshfs");
    const std::string later = makeDir("later");
    mountImage("later", later);

    const QueryChildrenStarted before = queryChildrenStarted();
    auto model = makeLinuxDriveModel();
    model->refresh();
    expectQueryChildrenSince(before, 1);
    auto slowIndex = indexOf(*model, slow);
    auto laterIndex = indexOf(*model, later);
    // Checked before the thread starts: an ASSERT that returned with the thread unjoined would end
    // the whole program through std::terminate.
    ASSERT_TRUE(slowIndex && laterIndex);
    std::thread unmount([&] {
        // 300 ms falls well inside the share's delay of 1000 ms.
        std::this_thread::sleep_for(300ms);
        umount2(later.c_str(), MNT_DETACH);
    });
    const auto allocation = model->allocation(*slowIndex);
    EXPECT_EQ(errorCode(allocation), 0);
    // A plain condition instead of an ASSERT, since leaving the test here would skip the join.
    if (!allocation.isError()) {
        EXPECT_EQ(allocation.value().totalUnits, 1000u);
    }
    // Makes sure the unmount has happened before the volume is asked, however early the share
    // answered.
    unmount.join();
    // What lies under the mount point now is the root's: its figures must not be this drive's.
    EXPECT_EQ(errorCode(model->allocation(*laterIndex)), ESTALE);
    EXPECT_EQ(errorCode(model->volume(*laterIndex)), ESTALE);
}

// The model is given a saved mount table that is out of date in three ways: a volume unmounted, a
// volume replaced by another at the same path, and a share detached.
TEST_F(MountNamespaceTest, MountsGoneOrReplacedSinceTheTableWasReadAreNotReady)
{
    const std::string gone = makeDir("gone");
    mountImage("gone", gone);
    const std::string replaced = makeDir("replaced");
    const std::string kept = makeDir("kept");
    mountImage("replaced", replaced);
    mountAt("--bind " + replaced, kept); // keeps the loop device, so the new volume gets another
    const std::string share = makeDir("share");
    startFuse("share", share, "fsname=host:/export,subtype=sshfs");
    const std::string table = path("mountinfo");
    {
        // Copied while everything is still mounted. The output stream is a temporary, so the file
        // is closed and complete before the mounts change.
        std::ifstream now("/proc/self/mountinfo");
        std::ofstream(table) << now.rdbuf();
    }

    ASSERT_EQ(umount2(gone.c_str(), 0), 0);
    ASSERT_EQ(umount2(replaced.c_str(), 0), 0);
    // The path now leads to a working volume, so asking by path alone would succeed with the
    // newcomer's figures.
    mountImage("newcomer", replaced);
    ASSERT_EQ(umount2(share.c_str(), MNT_DETACH), 0);

    // Asked both in this process (local volumes) and by the bounded child (the share).
    auto model = makeLinuxDriveModel(table);
    model->refresh();
    for (const std::string& target : {gone, replaced, share}) {
        SCOPED_TRACE(target);
        // The drive is still found, because the index comes from the saved table; only the
        // questions about it must fail.
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        EXPECT_EQ(errorCode(model->allocation(*index)), ESTALE);
        EXPECT_EQ(errorCode(model->volume(*index)), ESTALE);
    }
    // The volume that stayed is still asked through its table's mount.
    auto index = indexOf(*model, "/");
    ASSERT_TRUE(index);
    EXPECT_EQ(errorCode(model->allocation(*index)), 0);
}

// What the file server is told to report. The expectations come from statvfs on the mount, not
// from these numbers.
struct BlockCase {
    unsigned long blockSize;
    unsigned long long blocks;
    unsigned long long available;
};

TEST_F(MountNamespaceTest, EveryBlockSizeGivesExactFiguresAsTheKernelAnswersThem)
{
    // Covers odd sizes (3, 4097), the largest 32-bit count (4294967295) and counts that a 16-bit
    // field cannot hold, such as 70000 blocks of 131072 bytes, where the narrow unit has to grow.
    const BlockCase cases[] = {
        {1000, 12345, 12},    {3, 1000001, 999}, {4096, 25600, 12000},      {65536, 10, 5},     {512, 7, 9},
        {1048576, 1000, 999}, {4097, 333, 111},  {1, 4294967295ULL, 65535}, {131072, 70000, 1},
    };
    for (const BlockCase& each : cases) {
        const std::string name = std::to_string(each.blockSize) + "-" + std::to_string(each.blocks);
        SCOPED_TRACE(name);
        const std::string target = makeDir("share-" + name);
        startFuse(std::to_string(each.blockSize) + "," + std::to_string(each.blocks) + ","
                      + std::to_string(each.available),
                  target, "fsname=host:/" + name + ",subtype=sshfs");
        struct statvfs kernel {};
        ASSERT_EQ(statvfs(target.c_str(), &kernel), 0);

        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        const auto figures = model->allocation(*index);
        ASSERT_EQ(errorCode(figures), 0);
        const HostAllocation& allocation = figures.value();
        expectFiguresOfStatvfs(allocation, target);

        // Multiplied in 64 bits: 131072 x 70000 is 9175040000 bytes, more than 32 bits hold.
        const std::uint64_t capacity = std::uint64_t{kernel.f_frsize} * kernel.f_blocks;
        const std::uint64_t free = std::uint64_t{kernel.f_frsize} * std::min(kernel.f_bavail, kernel.f_blocks);
        const FittedAllocation wide = fitAllocation(allocation, 0xFFFFFFFF);
        const std::uint64_t unit = std::uint64_t{wide.sectorsPerUnit} * wide.bytesPerSector;
        EXPECT_LE(wide.bytesPerSector, 0xFFFFu);
        // Exact equality is due because every block size and count in the table fits 32 bits.
        EXPECT_EQ(unit * wide.unitsTotal, capacity);
        EXPECT_EQ(unit * wide.unitsAvailable, free);
        const FittedAllocation narrow = fitAllocation(allocation, 0xFFFF, 0x8000);
        const std::uint64_t narrowUnit = std::uint64_t{narrow.sectorsPerUnit} * narrow.bytesPerSector;
        // The subtraction is unsigned, so a fitted size above the real one would wrap to a huge
        // number and fail as well.
        EXPECT_LT(capacity - narrowUnit * narrow.unitsTotal, narrowUnit);
        EXPECT_LT(free - narrowUnit * narrow.unitsAvailable, narrowUnit);
    }
}

} // namespace
} // namespace kestra::linuxos::mounttests
