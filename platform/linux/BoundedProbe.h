#pragma once

#include "platform/linux/ChildReaper.h"
#include "platform/linux/VolumeId.h"

#include <chrono>

#include <sys/types.h>

namespace kestra::linuxos {

// A libblkid probe of a block device, made by a forked child that sends what it found through
// a pipe: a device that no longer answers holds the child in the kernel, not this process.
// Nothing is known when the deadline passes first (the child is then killed and left to
// reaper), or when no child can be started. The child holds claimFd (-1 for none) while it lives.
VolumeFacts probeVolumeWithin(dev_t device, std::chrono::steady_clock::time_point deadline, ChildReaper& reaper,
                              int claimFd);

} // namespace kestra::linuxos
