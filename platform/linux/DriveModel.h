#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestra::linuxos {

enum class Attach { none, local, remote };

// A lettered drive of this machine. Every text is already cleaned: control characters
// replaced by '?', at most 254 bytes, cut at a UTF-8 character boundary.
struct HostDrive {
    Attach attach = Attach::none;
    std::string fsType;     // the mount table's type: ext4, xfs, nfs4, fuse.sshfs
    std::string source;     // the mount source: /dev/sda1, backup@nas:/export, //server/share
    std::string mountPoint; // where it is mounted
    // The same three as the system gives them, neither cleaned nor cut, for a reader that
    // escapes every character itself.
    std::string systemFsType;
    std::string systemSource;
    std::string systemMountPoint;
};

struct HostVolume {
    std::string label; // at most 11 bytes
    // The first 8 hex digits of the UUID; none where no source could tell it, which is
    // never shown as zeros.
    std::optional<std::uint32_t> serial;
    std::string systemLabel; // the label as the volume gives it, neither cleaned nor cut
};

// statvfs's figures, and the device's logical sector size (512 when not a block device).
struct HostAllocation {
    std::uint64_t unitBytes = 0;      // f_frsize
    std::uint64_t totalUnits = 0;     // f_blocks
    std::uint64_t availableUnits = 0; // f_bavail
    std::uint32_t sectorSize = 512;
};

// The capacity and free space in bytes of statvfs's figures; available space beyond the
// total counts as the total.
struct AllocationBytes {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
};
// EOVERFLOW where the capacity passes 2^64 - 1 bytes: no figure can show such a drive, so it
// is not ready.
ErrorOr<AllocationBytes> allocationBytes(const HostAllocation& allocation);

// Figures fitted into fields of at most maxCount units of at most maxSectors sectors, and
// sectors of at most 65,535 bytes; bytes per unit stay below 2^32. Exact wherever a unit
// divides both figures; otherwise each figure loses less than one unit, and only a drive
// too large for the fields is understated. Available space beyond the total counts as the
// total.
struct FittedAllocation {
    std::uint32_t sectorsPerUnit = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t unitsAvailable = 0;
    std::uint32_t unitsTotal = 0;
};
FittedAllocation fitAllocation(const HostAllocation& allocation, std::uint64_t maxCount,
                               std::uint64_t maxSectors = 0xFFFFFFFF);

// This machine's drives C: (index 2) to Z: (index 25). A query that fails gives an errno
// value: ENODEV for a letter without a drive; ESTALE (or what reaching its mount
// point gave) for a drive whose mount went away or was replaced since the table was read.
// A query of a network or FUSE drive is bounded and fails with ETIMEDOUT; while an earlier
// query of that mount still waits, in this run or another of the same user, it fails at once
// with EALREADY, and once that query has ended the drive is asked again.
// The answers are those of the last refresh; each is asked of the system once per refresh.
class DriveModel {
public:
    virtual ~DriveModel() = default;
    // Reads the mount table once; a letter keeps its mount for the whole run. A letter
    // whose mount went away has no drive; a new mount takes the lowest free letter.
    virtual void refresh() = 0;
    // Why the last refresh could read no mount table, as a sentence for the user ("cannot read
    // the mount table /proc/self/mountinfo: No such file or directory"); empty when it read one.
    // Without a table no letter has a drive.
    virtual std::string tableFailed() const = 0;
    // nullptr: no drive at that letter, and for every index outside 2..25; a drive given is
    // never Attach::none. Valid until the next refresh.
    virtual const HostDrive* drive(unsigned index) const = 0;
    // ENODATA: the volume has neither a label nor a UUID.
    virtual ErrorOr<HostVolume> volume(unsigned index) = 0;
    // A drive without a block device (network, FUSE) is not removable.
    virtual ErrorOr<bool> removable(unsigned index) = 0;
    virtual ErrorOr<HostAllocation> allocation(unsigned index) = 0;
};

// A drive's statvfs figures with their bytes, as every figure the drive shows is made from them:
// the model's error, or EOVERFLOW for a drive too large for any figure.
struct CheckedAllocation {
    HostAllocation figures;
    AllocationBytes bytes;
};
ErrorOr<CheckedAllocation> checkedAllocation(DriveModel& model, unsigned index);

// The machine's own drives, from /proc/self/mountinfo (a file of the proc file system and
// nothing else), or from the mount table at mountInfoPath (a table read earlier, whose mounts
// may since have gone).
std::unique_ptr<DriveModel> makeLinuxDriveModel();
std::unique_ptr<DriveModel> makeLinuxDriveModel(std::string mountInfoPath);

} // namespace kestra::linuxos
