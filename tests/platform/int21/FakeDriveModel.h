/*
 * A drive model held in memory: a test fills the map, and the queries answer from it without
 * looking at the machine's mounts. An index without an entry gives ENOENT and leaves the answer
 * untouched. With an entry, the scripted answer is copied even when the scripted result is an
 * error, so a caller has to go by the result. The two builders at the end make entries for the
 * map.
 */
#pragma once

#include "platform/linux/DriveModel.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace kestra::testing {

// What one lettered drive answers; a query result is 0 or an errno value.
struct FakeHostDrive {
    host::HostDrive drive;
    int volumeResult = 0;
    host::HostVolume volume;
    int removableResult = 0;
    bool removable = false;
    int allocationResult = 0;
    host::HostAllocation allocation{4096, 1000, 250, 512};
};

class FakeDriveModel : public host::DriveModel {
public:
    std::map<unsigned, FakeHostDrive> drives; // by index: 2 for C:
    int refreshes = 0;

    void refresh() override { ++refreshes; }

    // The pointer leads into the map; std::map keeps entries in place, so it holds until the entry
    // is erased.
    const host::HostDrive* drive(unsigned index) const override
    {
        const auto found = drives.find(index);
        return found == drives.end() ? nullptr : &found->second.drive;
    }

    int volume(unsigned index, host::HostVolume& answer) override
    {
        const FakeHostDrive* found = find(index);
        if (found == nullptr) {
            return ENOENT;
        }
        answer = found->volume;
        return found->volumeResult;
    }

    int removable(unsigned index, bool& answer) override
    {
        const FakeHostDrive* found = find(index);
        if (found == nullptr) {
            return ENOENT;
        }
        answer = found->removable;
        return found->removableResult;
    }

    int allocation(unsigned index, host::HostAllocation& answer) override
    {
        const FakeHostDrive* found = find(index);
        if (found == nullptr) {
            return ENOENT;
        }
        answer = found->allocation;
        return found->allocationResult;
    }

private:
    const FakeHostDrive* find(unsigned index) const
    {
        const auto found = drives.find(index);
        return found == drives.end() ? nullptr : &found->second;
    }
};

inline FakeHostDrive localDrive(std::string fsType, std::string label, std::uint32_t serial)
{
    FakeHostDrive drive;
    drive.drive = host::HostDrive{host::Attach::local, std::move(fsType), "/dev/sda1", "/"};
    drive.volume = host::HostVolume{std::move(label), serial};
    return drive;
}

// Only the drive part is set. The volume result stays 0, so a volume query on a remote entry
// succeeds unless the test scripts an error.
inline FakeHostDrive remoteDrive(std::string source)
{
    FakeHostDrive drive;
    drive.drive = host::HostDrive{host::Attach::remote, "nfs4", std::move(source), "/net"};
    return drive;
}

} // namespace kestra::testing
