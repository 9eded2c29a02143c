#pragma once

#include "platform/linux/DriveModel.h"
#include "platform/linux/mounts/MountTable.h"

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::linuxos {

inline constexpr unsigned firstDriveIndex = 2; // C:
inline constexpr unsigned driveCount = 24;     // C: to Z:

// A file system that holds a letter, seen through its first reachable mount. Texts are
// raw: target is the path to query; targets are the mount points of all its reachable
// mounts, sorted.
struct LetteredMount {
    dev_t devno = 0;
    int mountId = 0; // the table's ID of the mount that target names
    Attach attach = Attach::none;
    std::string fsType;
    std::string source;
    std::string target;
    std::vector<std::string> targets;

    // The same file system as on an earlier survey: the kernel hands a freed device number
    // (a loop device, an anonymous one) to the next volume, so one of its mount points
    // must also have stayed.
    bool sameFileSystem(const LetteredMount& other) const;
};

// Slot 0 is C:, slot 23 is Z:.
using DriveLetters = std::array<std::optional<LetteredMount>, driveCount>;

// Of every mount what its letter is chosen by, the texts of all kept in a few large blocks:
// with thousands of mounts a fraction of the memory of their records, of which it keeps no
// options, and as many allocations as blocks.
class LetterTable {
public:
    struct Mount {
        int id = 0;
        int parentId = 0;
        dev_t devno = 0;
        std::string_view target;
        std::string_view fsType;
        std::string_view source;
    };

    LetterTable() = default;
    explicit LetterTable(const MountTable& table);
    // The mounts' texts point into the blocks, and the next text goes where free_ points.
    LetterTable(const LetterTable&) = delete;
    LetterTable& operator=(const LetterTable&) = delete;
    LetterTable(LetterTable&&) = delete;
    LetterTable& operator=(LetterTable&&) = delete;

    void add(const MountRecord& record);
    std::size_t size() const { return mounts_.size(); }
    const Mount& operator[](std::size_t index) const { return mounts_[index]; }

private:
    std::string_view keep(std::string_view text);

    std::deque<Mount> mounts_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t blockLeft_ = 0;
};

// local or remote for a mount that gets a letter; none for pseudo, memory and software
// image file systems. The root always gets one.
Attach classifyMount(const MountRecord& mount, bool isRoot);

// The mount that holds this process's root, as statx of "/" tells it; mountId is 0 where
// the kernel does not tell it.
struct RootMount {
    int mountId = 0;
    dev_t devno = 0;
};

// C: for the root file system (the mount that holds root where that is known, else the
// mount on "/"; where the table shows neither, as in a chroot of a plain folder, "/"
// itself, of an unknown type and source); every file system that kept one of its mount points keeps
// its letter; the others take the lowest free letters in the table's order. A file system
// mounted more than once is seen through its first mount; a mount hidden under a later
// one cannot be reached and counts as absent.
DriveLetters assignLetters(const LetterTable& table, const DriveLetters& previous,
                           const std::optional<RootMount>& root = std::nullopt);
DriveLetters assignLetters(const MountTable& table, const DriveLetters& previous,
                           const std::optional<RootMount>& root = std::nullopt);

// The answers of a lettered mount, its texts cleaned.
HostDrive hostDriveOf(const LetteredMount& mount);

} // namespace kestra::linuxos
