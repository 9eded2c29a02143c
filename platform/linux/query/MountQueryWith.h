#pragma once

#include "platform/linux/query/MountQuery.h"
#include "platform/linux/sys/ErrorOr.h"
#include "platform/linux/sys/Refusals.h"
#include "platform/linux/volumes/FsUuid.h"

#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

// The query of one mount, made through Calls (the C library's wrappers in this process, the
// kernel's calls themselves in a child that shares its memory). Allocates nothing.
namespace kestra::linuxos::mountquery {

static_assert(sizeof MountAnswers::label >= FSLABEL_MAX);
static_assert(sizeof MountAnswers::uuid == BTRFS_FSID_SIZE);

// Owns a descriptor that Calls opened.
template <typename Calls>
class Owned {
public:
    explicit Owned(int fd = -1)
        : fd_(fd)
    {
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(-1); }

    void reset(int fd)
    {
        if (fd_ != -1) {
            static_cast<void>(Calls::close(fd_));
        }
        fd_ = fd;
    }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A mount point opened without following it into an automount, or a mount point that is
// now a symbolic link. One longer than PATH_MAX is reached through its parent folders.
template <typename Calls>
ErrorOr<int> openMountPoint(const char* path)
{
    constexpr int flags = O_DIRECTORY | O_NOFOLLOW;
    const std::size_t length = std::strlen(path);
    if (length < PATH_MAX) {
        return openPathAt<Calls>(AT_FDCWD, path, flags);
    }
    char part[PATH_MAX];
    Owned<Calls> folder;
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
        auto opened = openPathAt<Calls>(folder.get() == -1 ? AT_FDCWD : folder.get(), part, last ? flags : O_DIRECTORY);
        if (opened.isError()) {
            return opened.error();
        }
        folder.reset(opened.value());
        at = end;
    }
    return folder.release();
}

// statx of the open mount point, or what fstat tells where statx is refused.
template <typename Calls>
ErrorOr<struct statx> statusOf(int fd)
{
    auto status = Calls::statx(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_MNT_ID);
    if (!status.isError() || !isRefusal(status.error().code)) {
        return status;
    }
    auto old = Calls::fstat(fd);
    if (old.isError()) {
        return old.error();
    }
    struct statx made {};
    made.stx_mask = STATX_BASIC_STATS;
    made.stx_dev_major = major(old.value().st_dev);
    made.stx_dev_minor = minor(old.value().st_dev);
    return made;
}

template <typename Calls>
void askVolume(int root, MountAnswers& answers, bool btrfs)
{
    auto label = Calls::ioctl(root, FS_IOC_GETFSLABEL, answers.label);
    if (label.isError()) {
        answers.labelError = label.error().code;
    }
    answers.label[sizeof answers.label - 1] = '\0';
    FsUuid2 uuid{};
    auto gotUuid = Calls::ioctl(root, FS_IOC_GETFSUUID, &uuid);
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
    auto gotInfo = Calls::ioctl(root, BTRFS_IOC_FS_INFO, &info);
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

template <typename Calls>
void queryMountPointWith(const MountIdentity& mount, MountAnswers& answers)
{
    auto opened = openMountPoint<Calls>(mount.path);
    if (opened.isError()) {
        answers.reachError = opened.error().code;
        return;
    }
    Owned<Calls> point(opened.value());
    auto status = statusOf<Calls>(point.get());
    if (status.isError()) {
        answers.reachError = status.error().code;
        return;
    }
    // Another mount is not asked even its figures: it may be one that does not answer.
    if ((status.value().stx_mask & STATX_MNT_ID) != 0
        && status.value().stx_mnt_id != static_cast<std::uint64_t>(mount.mountId)) {
        answers.reachError = ESTALE;
        return;
    }
    auto space = Calls::fstatfs(point.get());
    // f_type is a signed int on 32-bit targets, where the magic number reads as negative.
    const bool btrfs = !space.isError() && static_cast<std::uint32_t>(space.value().f_type) == BTRFS_SUPER_MAGIC;
    if (!isExpectedMount(status.value(), btrfs, mount)) {
        answers.reachError = ESTALE;
        return;
    }
    if (space.isError()) {
        answers.statError = space.error().code;
    } else {
        answers.unitBytes = space.value().f_frsize != 0 ? space.value().f_frsize : space.value().f_bsize;
        answers.totalUnits = space.value().f_blocks;
        answers.availableUnits = space.value().f_bavail;
    }

    // On a share each question may be a trip to its server.
    if (mount.remote) {
        answers.labelError = answers.uuidError = ENOTTY;
        return;
    }
    // The ioctls need a descriptor that is open for reading; "." of the mount point is the
    // same mount.
    auto root = Calls::openAt(point.get(), ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY);
    if (root.isError()) {
        answers.labelError = answers.uuidError = root.error().code;
        return;
    }
    Owned<Calls> volume(root.value());
    askVolume<Calls>(volume.get(), answers, btrfs);
}

} // namespace kestra::linuxos::mountquery
