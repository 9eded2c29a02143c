#pragma once

#include "platform/linux/VolumeId.h"

#include <cstdint>

#include <sys/types.h>

struct udev;

namespace kestra::host {

// What sysfs and the udev database tell of a block device, found in one lookup.
struct DeviceFacts {
    int error = 0; // errno when udev does not know the device
    bool removable = false; // the whole disk's removable attribute
    std::uint32_t sectorSize = 512; // the logical sector size; 512 when sysfs does not tell
    VolumeFacts volume; // the udev database's record of the volume
};

// sysfs, the udev database and libblkid. None of these touches a mount point.
class BlockDevices {
public:
    BlockDevices();
    ~BlockDevices();
    BlockDevices(const BlockDevices&) = delete;
    BlockDevices& operator=(const BlockDevices&) = delete;

    DeviceFacts describe(dev_t device) const;

    static VolumeFacts blkidCacheVolume(dev_t device);
    // Reads the device itself, so only where it is readable.
    static VolumeFacts blkidProbeVolume(dev_t device);

private:
    struct udev* udev_ = nullptr;
};

// A libblkid probe of a device or an image file.
VolumeFacts probeVolume(const char* path);

} // namespace kestra::host
