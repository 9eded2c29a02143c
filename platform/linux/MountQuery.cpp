#include "platform/linux/MountQuery.h"

#include "platform/linux/System.h"

#include <climits>
#include <cstring>

#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// The kernel's answer to FS_IOC_GETFSUUID (Linux 6.5), declared here for older headers.
struct FsUuid2 {
    std::uint8_t len;
    std::uint8_t uuid[16];
};
#ifndef FS_IOC_GETFSUUID
#define FS_IOC_GETFSUUID _IOR(0x15, 0, FsUuid2)
#endif

static_assert(sizeof MountAnswers::label >= FSLABEL_MAX);
static_assert(sizeof MountAnswers::uuid == BTRFS_FSID_SIZE);

// A mount point opened without following it into an automount, or a mount point that is
// now a symbolic link. One longer than PATH_MAX is reached through its parent folders.
ErrorOr<int> openMountPoint(const char* path)
{
    constexpr int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW;
    const std::size_t length = std::strlen(path);
    if (length < PATH_MAX) {
        return sys::openAt(AT_FDCWD, path, flags);
    }
    char part[PATH_MAX];
    sys::FileDescriptor folder;
    std::size_t at = 0;
    while (at < length) {
        // Past the first part the path goes on from the folder opened last.
        while (folder.get() != -1 && path[at] == '/') {
            ++at;
        }
        std::size_t end = length - at < PATH_MAX ? length : at + PATH_MAX - 1;
        if (end < length) {
            while (end > at && path[end] != '/') {
                --end;
            }
            if (end == at) {
                return Error{"openat", ENAMETOOLONG};
            }
        }
        std::memcpy(part, path + at, end - at);
        part[end - at] = '\0';
        const bool last = end == length;
        auto opened = sys::openAt(folder.get() == -1 ? AT_FDCWD : folder.get(), part,
                                  last ? flags : O_PATH | O_DIRECTORY);
        if (opened.isError()) {
            return opened.error();
        }
        folder = sys::FileDescriptor(opened.value());
        at = end;
    }
    return folder.release();
}

// statx of the open mount point, or what fstat tells where the kernel has no statx.
ErrorOr<struct statx> statusOf(int fd)
{
    auto status = sys::statx(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_MNT_ID);
    if (!status.isError() || status.error().code != ENOSYS) {
        return status;
    }
    auto old = sys::fstat(fd);
    if (old.isError()) {
        return old.error();
    }
    struct statx made {};
    made.stx_mask = STATX_BASIC_STATS;
    made.stx_dev_major = major(old.value().st_dev);
    made.stx_dev_minor = minor(old.value().st_dev);
    return made;
}

void askVolume(int root, MountAnswers& answers, bool btrfs)
{
    auto label = sys::ioctl(root, FS_IOC_GETFSLABEL, answers.label);
    if (label.isError()) {
        answers.labelError = label.error().code;
    }
    answers.label[sizeof answers.label - 1] = '\0';
    FsUuid2 uuid{};
    auto gotUuid = sys::ioctl(root, FS_IOC_GETFSUUID, &uuid);
    if (!gotUuid.isError()) {
        answers.uuidLength = uuid.len <= sizeof uuid.uuid ? uuid.len : sizeof uuid.uuid;
        std::memcpy(answers.uuid, uuid.uuid, answers.uuidLength);
        return;
    }
    answers.uuidError = gotUuid.error().code;
    // btrfs tells its UUID (the fsid) to any user; its devices are readable only by root.
    if (!btrfs) {
        return;
    }
    btrfs_ioctl_fs_info_args info{};
    info.flags = BTRFS_FS_INFO_FLAG_METADATA_UUID;
    auto gotInfo = sys::ioctl(root, BTRFS_IOC_FS_INFO, &info);
    if (gotInfo.isError()) {
        return;
    }
    // Where the two differ, the fsid may be one the kernel made up for a second volume of
    // the same UUID (a clone): not the volume's own, so not told.
    if ((info.flags & BTRFS_FS_INFO_FLAG_METADATA_UUID) != 0
        && std::memcmp(info.fsid, info.metadata_uuid, BTRFS_FSID_SIZE) != 0) {
        return;
    }
    answers.uuidError = 0;
    answers.uuidLength = BTRFS_FSID_SIZE;
    std::memcpy(answers.uuid, info.fsid, BTRFS_FSID_SIZE);
}

} // namespace

bool isExpectedMount(const struct statx& status, bool ownDevicePerSubvolume, const MountIdentity& expected)
{
    const bool sameDevice = makedev(status.stx_dev_major, status.stx_dev_minor) == expected.devno;
    if ((status.stx_mask & STATX_MNT_ID) == 0) {
        return sameDevice || ownDevicePerSubvolume;
    }
    // Mount IDs are reused: a mount made since at the same place may have the old one.
    return status.stx_mnt_id == static_cast<std::uint64_t>(expected.mountId) && (sameDevice || ownDevicePerSubvolume);
}

MountAnswers queryMountPoint(const MountIdentity& mount)
{
    MountAnswers answers;
    auto opened = openMountPoint(mount.path);
    if (opened.isError()) {
        answers.reachError = opened.error().code;
        return answers;
    }
    sys::FileDescriptor point(opened.value());
    auto status = statusOf(point.get());
    if (status.isError()) {
        answers.reachError = status.error().code;
        return answers;
    }
    // Another mount is not asked even its figures: it may be one that does not answer.
    if ((status.value().stx_mask & STATX_MNT_ID) != 0
        && status.value().stx_mnt_id != static_cast<std::uint64_t>(mount.mountId)) {
        answers.reachError = ESTALE;
        return answers;
    }
    auto space = sys::fstatfs(point.get());
    const bool btrfs = !space.isError() && space.value().f_type == BTRFS_SUPER_MAGIC;
    if (!isExpectedMount(status.value(), btrfs, mount)) {
        answers.reachError = ESTALE;
        return answers;
    }
    if (space.isError()) {
        answers.statError = space.error().code;
    } else {
        answers.unitBytes = space.value().f_frsize != 0 ? space.value().f_frsize : space.value().f_bsize;
        answers.totalUnits = space.value().f_blocks;
        answers.availableUnits = space.value().f_bavail;
    }

    // The ioctls need a descriptor that is open for reading; "." of the mount point is the
    // same mount.
    auto root = sys::openAt(point.get(), ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY);
    if (root.isError()) {
        answers.labelError = answers.uuidError = root.error().code;
        return answers;
    }
    sys::FileDescriptor volume(root.value());
    askVolume(volume.get(), answers, btrfs);
    return answers;
}

VolumeFacts volumeFactsOf(const MountAnswers& answers)
{
    VolumeFacts facts;
    if (answers.labelError == 0) {
        facts.label = std::string(answers.label, strnlen(answers.label, sizeof answers.label));
    }
    if (answers.uuidError == 0) {
        facts.serial = serialFromUuidBytes(answers.uuid, answers.uuidLength);
        // The kernel's UUID is the one in the superblock, where udev and libblkid read it
        // too: a UUID of zeros is the volume's own answer that it has none.
        facts.serialAbsent = !facts.serial && answers.uuidLength == sizeof answers.uuid;
    }
    return facts;
}

} // namespace kestra::linuxos
