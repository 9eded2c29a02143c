// Which mounts are drives, and which letter each keeps: images, bind mounts and subvolumes, the
// root of a chroot, a mount point longer than PATH_MAX.
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestra::linuxos::mounttests {
namespace {

// Counts the drives from index 2 (C:) to 25 (Z:); each test adds 0 or 1 to the sum, and indexes 0
// and 1 are left out. The machine's own drives count too, so most tests here compare two counts of
// the same model instead of expecting a fixed number.
unsigned driveCount(const DriveModel& model)
{
    unsigned count = 0;
    for (unsigned index = 2; index <= 25; ++index) {
        count += model.drive(index) != nullptr;
    }
    return count;
}

TEST_F(MountNamespaceTest, SquashfsImageGetsNoLetter)
{
    const std::string content = makeDir("content");
    ASSERT_EQ(run("echo data > " + content + "/file"), 0);
    const std::string file = path("image.squashfs");
    ASSERT_EQ(run("mksquashfs " + content + " " + file + " -quiet -noappend"), 0);

    // The baseline is taken before the image is mounted, and the same model is refreshed later, so
    // a difference can only come from what changed between the two surveys.
    auto model = makeLinuxDriveModel();
    model->refresh();
    const unsigned before = driveCount(*model);

    const std::string target = makeDir("squash");
    mountAt("-t squashfs -o loop,ro " + file, target);
    model->refresh();
    // The lookup would miss a drive listed under some other mount point; the unchanged count
    // covers that case.
    EXPECT_FALSE(indexOf(*model, target));
    EXPECT_EQ(driveCount(*model), before);
}

// One file system mounted three times, whole, by subvolume and by bind, must stay one drive with
// one letter.
TEST_F(MountNamespaceTest, BindMountAndSubvolumeKeepTheLetterOfTheFirstMount)
{
    const std::string file = path("btrfs.img");
    ASSERT_EQ(run("truncate -s 128M " + file + " && mkfs.btrfs -q -f " + file), 0);
    const std::string first = makeDir("first");
    mountAt("-o loop " + file, first);
    ASSERT_EQ(run("btrfs subvolume create " + first + "/sub"), 0);
    // mount(8) picked the loop device itself, so its name is asked for here. The subvolume is then
    // mounted from that same device; a second "-o loop" on the image could attach another one.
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
    // The index was asserted to hold a value, so an empty answer fails this comparison as well as
    // a changed letter does.
    EXPECT_EQ(indexOf(*model, first), index);
    EXPECT_EQ(driveCount(*model), count);

    // The first mount goes; the file system keeps its letter through the next one.
    ASSERT_EQ(umount2(first.c_str(), 0), 0);
    model->refresh();
    EXPECT_EQ(indexOf(*model, subvolume), index);
    EXPECT_EQ(driveCount(*model), count);
}

// Also where statx is refused: the root is then known by its device number alone.
TEST_F(MountNamespaceTest, ChrootOfAPlainFolderHasTheRootAsC)
{
    const std::string root = makeDir("chroot");
    std::filesystem::create_directories(root + "/proc");
    // Mounted before the chroot, so that the child has a /proc inside its new root.
    mountAt("-t proc proc", root + "/proc");
    // 0 installs no filter; the other two refuse statx with that error.
    for (int refusal : {0, EPERM, ENOSYS}) {
        SCOPED_TRACE(refusal);
        // Neither a chroot nor a seccomp filter can be taken back, so each round has a child of
        // its own. A step that fails returns its own text, which the comparison below then shows.
        const std::string text = runChild([&] {
            if (refusal != 0) {
                scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
                seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<unsigned>(refusal)), SCMP_SYS(statx), 0);
                if (seccomp_load(filter) != 0) {
                    return std::string("no seccomp");
                }
                seccomp_release(filter);
            }
            // chroot leaves the working directory where it was, outside the new root, until chdir
            // moves it.
            if (chroot(root.c_str()) != 0 || chdir("/") != 0) {
                return std::string("no chroot");
            }
            auto model = makeLinuxDriveModel();
            model->refresh();
            const HostDrive* drive = model->drive(2);
            if (drive == nullptr) {
                return std::string("no C:");
            }
            const auto answer = model->allocation(2);
            // An error has no value to read: empty figures stand in, and the error number in the
            // text tells what happened.
            const HostAllocation allocation = answer.isError() ? HostAllocation{} : answer.value();
            struct statvfs figures {};
            statvfs("/", &figures);
            // Only the totals are compared, as free space may change between the two calls.
            // f_blocks is counted in units of f_frsize.
            const bool same = allocation.totalUnits == figures.f_blocks && allocation.unitBytes == figures.f_frsize;
            return drive->mountPoint + " " + std::to_string(errorCode(answer)) + " " + (same ? "same" : "other") + " "
                + std::to_string(driveCount(*model));
        });
        // Mount point "/", no error, figures equal to those of statvfs, and a single drive: /proc
        // and the mounts outside the new root add none.
        EXPECT_EQ(text, "/ 0 same 1");
    }
}

TEST_F(MountNamespaceTest, MountPointLongerThanPathMaxIsStillADrive)
{
    std::string target = dir_;
    // Each round adds 201 bytes, and a name of 200 stays below the limit of 255 for one name. From
    // a folder path of 25 bytes, 21 rounds give 4246, past the 4096 of PATH_MAX.
    while (target.size() <= PATH_MAX) {
        target += "/" + std::string(200, 'd');
    }
    // Made a folder at a time: no call takes the whole path.
    {
        const int start = open(".", O_PATH | O_DIRECTORY);
        ASSERT_EQ(chdir("/"), 0);
        for (const auto& part : std::filesystem::path(target).relative_path()) {
            // The result is not checked, since the first folders of the path exist already; the
            // chdir after it fails if one is really missing.
            mkdir(part.c_str(), 0755);
            ASSERT_EQ(chdir(part.c_str()), 0) << part;
        }
        ASSERT_EQ(fchdir(start), 0);
        close(start);
    }
    // mount(8) cannot name it: mount and unmount from within its parent folder.
    const std::string parent = target.substr(0, target.rfind('/'));
    const std::string leaf = target.substr(target.rfind('/') + 1);
    // Walks to the parent one folder at a time and runs action there, only if every step worked.
    // The working directory belongs to the whole process, so it is put back even after a failure.
    auto inParent = [&](auto action) {
        const int start = open(".", O_PATH | O_DIRECTORY);
        bool done = chdir("/") == 0;
        for (const auto& part : std::filesystem::path(parent).relative_path()) {
            done = done && chdir(part.c_str()) == 0;
        }
        done = done && action();
        return fchdir(start) == 0 && close(start) == 0 && done;
    };
    const std::string file = path("long.img");
    ASSERT_EQ(run("truncate -s 32M " + file + " && mkfs.ext4 -q -F -L LONGPATH " + file), 0);
    const std::string loop = output("losetup --find --show " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    // Noted before the mount is tried, so that TearDown detaches the device even if the test stops
    // there. The mount itself is not in mounts_, so the test undoes it at its end.
    loops_.push_back(loop);
    ASSERT_TRUE(inParent([&] { return ::mount(loop.c_str(), leaf.c_str(), "ext4", 0, nullptr) == 0; }));

    auto model = makeLinuxDriveModel();
    model->refresh();
    // The shown mount point is cut to its field: the drive is found by its source.
    std::optional<unsigned> index;
    for (unsigned each = 2; each <= 25; ++each) {
        if (model->drive(each) != nullptr && model->drive(each)->source == loop) {
            index = each;
        }
    }
    EXPECT_TRUE(index) << "the mount point of " << target.size() << " bytes got no letter";
    if (index) {
        const auto allocation = model->allocation(*index);
        EXPECT_EQ(errorCode(allocation), 0);
        if (!allocation.isError()) {
            EXPECT_GT(allocation.value().totalUnits, 0u);
        }
        const auto volume = model->volume(*index);
        EXPECT_EQ(errorCode(volume), 0);
        if (!volume.isError()) {
            EXPECT_EQ(volume.value().label, "LONGPATH");
        }
    }
    model.reset();
    // Detached by its short name from within the parent, as it was mounted; MNT_DETACH works even
    // if something still uses the mount.
    EXPECT_TRUE(inParent([&] { return umount2(leaf.c_str(), MNT_DETACH) == 0; }));
    // Runs after the unmount, so that rm does not descend into the mounted image. Naming the
    // topmost long folder is enough, and that path is still short.
    run("rm -rf " + dir_ + "/" + std::string(200, 'd'));
}

} // namespace
} // namespace kestra::linuxos::mounttests
