#pragma once

#include "platform/linux/VolumeId.h"

#include <sys/types.h>

struct udev;

namespace kestra::host {

// The udev database and libblkid. None of these touches a mount point.
class BlockDevices {
public:
    BlockDevices() = default;
    ~BlockDevices();
    BlockDevices(const BlockDevices&) = delete;
    BlockDevices& operator=(const BlockDevices&) = delete;

    // The udev database's record of the volume. udev is set up on the first call: most
    // volumes are answered by their file system and never need it.
    VolumeFacts udevVolume(dev_t device);

    static VolumeFacts blkidCacheVolume(dev_t device);
    // Reads the device itself, so only where it is readable.
    static VolumeFacts blkidProbeVolume(dev_t device);

private:
    struct udev* udev_ = nullptr;
};

// A libblkid probe of a device or an image file.
VolumeFacts probeVolume(const char* path);

} // namespace kestra::host
