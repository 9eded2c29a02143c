#pragma once

#include "platform/linux/volumes/VolumeId.h"

#include <cstdint>
#include <type_traits>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

namespace kestra::linuxos {

// The mount a query is meant for, as the mount table named it.
struct MountIdentity {
    const char* path = "";
    int mountId = 0;
    dev_t devno = 0;
    // A remote drive shows where it is mounted from, never a label: its volume is not asked.
    bool remote = false;
};

// Every answer a mount gives: statfs and the label and UUID ioctls, all from one
// descriptor that is on the mount the table named. Plain bytes, so that a child process
// can send it through a pipe. The errors are errno values; reachError tells that the mount
// could not be reached (ESTALE: what lies at its mount point is not that mount any more),
// and then nothing else was asked.
struct MountAnswers {
    int reachError = 0;
    int statError = 0;
    std::uint64_t unitBytes = 0;
    std::uint64_t totalUnits = 0;
    std::uint64_t availableUnits = 0;
    int labelError = 0;
    char label[256] = {};
    int uuidError = 0;
    std::uint8_t uuidLength = 0;
    std::uint8_t uuid[16] = {};
};
static_assert(std::is_trivially_copyable_v<MountAnswers>);

// Asks the file system of that mount, in this process. Allocates nothing; a query's child
// makes the same calls (MountQueryWith.h).
MountAnswers queryMountPoint(const MountIdentity& mount);

// Whether what statx told of a mount point is the mount expected: by its mount ID where the
// kernel tells it (Linux 5.8), with the device number too unless subvolumes may each have
// their own (btrfs); by the device number alone where it does not. Inline: a query's child
// asks it too.
inline bool isExpectedMount(const struct statx& status, bool ownDevicePerSubvolume, const MountIdentity& expected)
{
    const bool sameDevice = makedev(status.stx_dev_major, status.stx_dev_minor) == expected.devno;
    if ((status.stx_mask & STATX_MNT_ID) == 0) {
        return sameDevice || ownDevicePerSubvolume;
    }
    // Mount IDs are reused: a mount made since at the same place may have the old one.
    return status.stx_mnt_id == static_cast<std::uint64_t>(expected.mountId) && (sameDevice || ownDevicePerSubvolume);
}

// The label and serial the ioctls gave.
VolumeFacts volumeFactsOf(const MountAnswers& answers);

} // namespace kestra::linuxos
