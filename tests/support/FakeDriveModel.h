#pragma once

#include "platform/linux/DriveModel.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace kestra::testing {

// What one lettered drive is and how each query answers: an errno value fails it.
struct FakeHostDrive {
    linuxos::HostDrive drive;
    linuxos::HostVolume volume{};
    int volumeError = 0;
    bool removable = false;
    int removableError = 0;
    linuxos::HostAllocation allocation{4096, 1000, 250, 512};
    int allocationError = 0;
};

// This machine's drives as a test scripts them. An index without an entry has no drive.
class FakeDriveModel : public linuxos::DriveModel {
public:
    std::map<unsigned, FakeHostDrive> drives; // by index: 2 for C:
    int refreshes = 0;

    std::string tableFailure;

    void refresh() override { ++refreshes; }
    std::string tableFailed() const override { return tableFailure; }

    const linuxos::HostDrive* drive(unsigned index) const override
    {
        // As the real model: an entry attached nowhere is no drive.
        const FakeHostDrive* found = find(index);
        return found == nullptr || found->drive.attach == linuxos::Attach::none ? nullptr : &found->drive;
    }

    linuxos::ErrorOr<linuxos::HostVolume> volume(unsigned index) override
    {
        return answer(index, &FakeHostDrive::volume, &FakeHostDrive::volumeError);
    }

    linuxos::ErrorOr<bool> removable(unsigned index) override
    {
        return answer(index, &FakeHostDrive::removable, &FakeHostDrive::removableError);
    }

    linuxos::ErrorOr<linuxos::HostAllocation> allocation(unsigned index) override
    {
        return answer(index, &FakeHostDrive::allocation, &FakeHostDrive::allocationError);
    }

private:
    const FakeHostDrive* find(unsigned index) const
    {
        const auto found = drives.find(index);
        return found == drives.end() ? nullptr : &found->second;
    }

    template <typename T>
    linuxos::ErrorOr<T> answer(unsigned index, T FakeHostDrive::*value, int FakeHostDrive::*error) const
    {
        const FakeHostDrive* found = find(index);
        if (found == nullptr) {
            return linuxos::Error{"fake", ENOENT};
        }
        if (found->*error != 0) {
            return linuxos::Error{"fake", found->*error};
        }
        return found->*value;
    }
};

// A drive whose names the system gives as they are shown.
inline linuxos::HostDrive hostDrive(linuxos::Attach attach, const std::string& fsType, const std::string& source,
                                    const std::string& mountPoint)
{
    return linuxos::HostDrive{attach, fsType, source, mountPoint, fsType, source, mountPoint};
}

// A local drive on a block device, mounted at /mnt.
inline FakeHostDrive localDrive(const std::string& fsType, const std::string& label = {}, std::uint32_t serial = 0)
{
    FakeHostDrive drive;
    drive.drive = hostDrive(linuxos::Attach::local, fsType, "/dev/sda1", "/mnt");
    drive.volume = linuxos::HostVolume{label, serial, label};
    return drive;
}

// A network drive, mounted at /net.
inline FakeHostDrive remoteDrive(const std::string& source, const std::string& fsType = "nfs4")
{
    FakeHostDrive drive;
    drive.drive = hostDrive(linuxos::Attach::remote, fsType, source, "/net");
    return drive;
}

} // namespace kestra::testing
