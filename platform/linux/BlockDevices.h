#pragma once

#include "platform/linux/ErrorOr.h"
#include "platform/linux/VolumeId.h"

#include <cstdint>

#include <sys/types.h>

struct udev;

namespace kestra::host {

// What sysfs, the udev database and libblkid tell of a block device. None of these
// touches a mount point.
class BlockDevices {
public:
    BlockDevices();
    ~BlockDevices();
    BlockDevices(const BlockDevices&) = delete;
    BlockDevices& operator=(const BlockDevices&) = delete;

    // The whole disk's removable attribute.
    ErrorOr<bool> removable(dev_t device) const;
    // The logical sector size; 512 when sysfs does not tell.
    std::uint32_t logicalSectorSize(dev_t device) const;

    VolumeFacts udevVolume(dev_t device) const;
    static VolumeFacts blkidCacheVolume(dev_t device);
    // Reads the device itself, so only where it is readable.
    static VolumeFacts blkidProbeVolume(dev_t device);

private:
    struct udev* udev_ = nullptr;
};

// A libblkid probe of a device or an image file.
VolumeFacts probeVolume(const char* path);

} // namespace kestra::host
