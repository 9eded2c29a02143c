#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cstdint>

#include <sys/types.h>

namespace kestra::linuxos {

// What sysfs tells of the whole disk a block device belongs to.
struct DiskFacts {
    bool removable = false;         // the disk's removable attribute
    std::uint32_t sectorSize = 512; // the logical sector size; 512 when sysfs does not tell
};

// Reads the attributes under /sys/dev/block/MAJOR:MINOR, a partition's from its disk; fails
// where sysfs does not know the device.
ErrorOr<DiskFacts> readDiskFacts(dev_t device);

} // namespace kestra::linuxos
