#pragma once

#include "platform/linux/query/ChildReaper.h"
#include "platform/linux/query/WaitingQueries.h"
#include "platform/linux/volumes/VolumeId.h"

#include <chrono>

#include <sys/types.h>

namespace kestra::linuxos {

// A libblkid probe of a block device, made by a forked child that sends what it found through
// a pipe: a device that no longer answers holds the child in the kernel, not this process.
// Nothing is known when the deadline passes first (the child is then killed and left to
// reaper), or when no child can be started. Given a held claim, the child holds it while it
// lives and removes its entry on its way out.
VolumeFacts probeVolumeWithin(dev_t device, std::chrono::steady_clock::time_point deadline, ChildReaper& reaper,
                              Claim& claim);

} // namespace kestra::linuxos
