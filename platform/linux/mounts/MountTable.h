#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace kestra::linuxos {

// One line of the mount table, its escapes (\040) undone; texts are raw system names.
struct MountRecord {
    int id = 0;
    int parentId = 0;
    dev_t devno = 0;  // the file system's device number: equal for every mount of it
    std::string root; // the folder of the file system that is mounted ("/" unless a bind or subvolume)
    std::string target;
    std::string options; // the mount's own: rw, nosuid, relatime...
    std::string fsType;
    std::string source;
    std::string superOptions; // the file system's, the same on every mount of it
};

// A deque: it grows without copying what it holds, which counts with thousands of mounts.
using MountTable = std::deque<MountRecord>;

// One line of a mountinfo file, without its line feed, in the form the kernel writes;
// nothing for a line in any other form.
std::optional<MountRecord> parseMountLine(std::string_view line);

// Parses the text of a mountinfo file; lines it cannot read are left out.
MountTable parseMountInfo(std::string_view text);

// Where a table is read from: the machine's own only from a file of the proc file system
// (EMEDIUMTYPE for any other), a table saved earlier from any regular file. Either is read
// without blocking and up to 64 MiB (EFBIG beyond); a folder is EISDIR, anything else not a
// regular file EINVAL.
enum class TableSource { saved, proc };

// Reads and parses a saved mountinfo file in one pass.
ErrorOr<MountTable> readMountInfo(const char* path);

// The same, handing each record to take as it is read, without keeping the table. It is one
// record read over, so that its texts' storage serves every line: take keeps what it needs.
ErrorOr<Done> readMountInfo(const char* path, const std::function<void(const MountRecord&)>& take,
                            TableSource source = TableSource::saved);

} // namespace kestra::linuxos
