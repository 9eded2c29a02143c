#pragma once

#include "platform/linux/VolumeId.h"

#include <cstdint>
#include <type_traits>

namespace kestra::host {

// Every answer a mount point gives: statvfs and the label and UUID ioctls. Plain bytes,
// so that a child process can send it through a pipe. The errors are errno values.
struct MountAnswers {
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

// Asks the file system mounted at path. Allocates nothing and uses only async-signal-safe
// calls, so it may run in a child forked from a threaded program.
MountAnswers queryMountPoint(const char* path);

// The label and serial the ioctls gave.
VolumeFacts volumeFactsOf(const MountAnswers& answers);

} // namespace kestra::host
