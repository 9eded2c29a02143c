#pragma once

#include "platform/linux/volumes/VolumeId.h"

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace kestra::linuxos {

// The udev database and libblkid's cache. None of these touches a mount point or reads a device.
class BlockDevices {
public:
    // The udev database's record of the volume, read as udev writes it where it runs: the
    // file itself, which libudev would read only after walking the device's sysfs folders.
    static VolumeFacts udevVolume(dev_t device);

    static VolumeFacts blkidCacheVolume(dev_t device);
};

// A property of a udev record's text ("E:NAME=value" lines), as libudev reads it; the last
// line of a name holds.
std::optional<std::string> udevProperty(std::string_view record, std::string_view name);

// A libblkid probe of a device or an image file: it reads the device, and waits as long as the
// device does (BoundedProbe.h bounds it).
VolumeFacts probeVolume(const char* path);

} // namespace kestra::linuxos
