/*
 * Checks how isExpectedMount decides whether an open mount point is still the mount that a table
 * entry names. Each MountCase is turned into a statx answer built by hand, so no real mount is
 * needed, and is held against one fixed entry. Where the mount id is told it must match; the
 * device must match too, except on btrfs.
 */
#include "platform/linux/query/MountQuery.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/sysmacros.h>

namespace kestra::linuxos {
namespace {

struct MountCase {
    const char* name;
    bool kernelTellsMountId; // Linux 5.8 and later
    int mountId;
    unsigned minor;
    // Excuses a device that differs: with mount id 42 and minor 51, false is refused and true
    // accepted.
    bool btrfs;
    bool expected;
};

class ExpectedMountTest : public ::testing::TestWithParam<MountCase> {};

// What statx of an open mount point may tell, against the table's mount 42 on device 0:50.
TEST_P(ExpectedMountTest, TellsTheTablesMountFromAnother)
{
    const MountCase& given = GetParam();
    struct statx status {};
    status.stx_mask = STATX_BASIC_STATS | (given.kernelTellsMountId ? STATX_MNT_ID : 0);
    // The old-kernel cases leave the id at 0, which is not 42, so those expecting true pass only
    // if the mask is consulted before the id.
    status.stx_mnt_id = given.kernelTellsMountId ? static_cast<std::uint64_t>(given.mountId) : 0;
    status.stx_dev_major = 0;
    status.stx_dev_minor = given.minor;
    const MountIdentity table{"/mnt", 42, makedev(0, 50)};
    EXPECT_EQ(isExpectedMount(status, given.btrfs, table), given.expected);
}

INSTANTIATE_TEST_SUITE_P(Statx, ExpectedMountTest,
                         ::testing::Values(MountCase{"SameMount", true, 42, 50, false, true},
                                           MountCase{"AnotherMountOfTheSameVolume", true, 43, 50, false, false},
                                           MountCase{"ReusedMountIdOfAnotherVolume", true, 42, 51, false, false},
                                           MountCase{"BtrfsSubvolumeHasADeviceOfItsOwn", true, 42, 51, true, true},
                                           MountCase{"BtrfsOfAnotherMount", true, 43, 51, true, false},
                                           MountCase{"OldKernelSameDevice", false, 0, 50, false, true},
                                           MountCase{"OldKernelAnotherDevice", false, 0, 51, false, false},
                                           MountCase{"OldKernelBtrfsSubvolume", false, 0, 51, true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace kestra::linuxos
