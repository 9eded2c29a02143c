#pragma once

#include "platform/linux/ErrorOr.h"

#include <string>
#include <string_view>
#include <deque>

#include <sys/types.h>

namespace kestra::host {

// One line of the mount table, its escapes (\040) undone; texts are raw system names.
struct MountRecord {
    int id = 0;
    int parentId = 0;
    dev_t devno = 0; // the file system's device number: equal for every mount of it
    std::string fsType;
    std::string source;
    std::string target;
};

// A deque: it grows without copying what it holds, which counts with thousands of mounts.
using MountTable = std::deque<MountRecord>;

// Parses the text of a mountinfo file with libmount; lines it cannot read are left out.
MountTable parseMountInfo(std::string_view text);

// Reads and parses a mountinfo file (/proc/self/mountinfo) in one pass.
ErrorOr<MountTable> readMountInfo(const char* path);

} // namespace kestra::host
