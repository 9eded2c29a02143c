#pragma once

#include <cstdint>

#include <sys/types.h>

namespace kestra::linuxos {

// What sysfs tells of the whole disk a block device belongs to.
struct DiskFacts {
    int error = 0;                  // errno when sysfs does not know the device
    bool removable = false;         // the disk's removable attribute
    std::uint32_t sectorSize = 512; // the logical sector size; 512 when sysfs does not tell
};

// Reads the attributes under /sys/dev/block/MAJOR:MINOR, a partition's from its disk.
DiskFacts readDiskFacts(dev_t device);

} // namespace kestra::linuxos
