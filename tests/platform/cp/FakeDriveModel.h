/*
 * Answers drive queries from a map of scripted drives, keyed by drive index, in place of a real
 * drive model. The test owns the map and the refresh counter; the model refers to both, so they
 * must outlive it, and a change to the script shows in the next answer.
 */
#pragma once

#include "platform/linux/DriveModel.h"

#include <map>

namespace kestra::testing {

// One scripted drive: what it is and how each query answers (0 or an errno value).
struct ScriptedDrive {
    host::HostDrive drive;
    host::HostVolume volume{};
    int volumeError = 0;
    bool removable = false;
    int removableError = 0;
    host::HostAllocation allocation{4096, 1000, 250, 512};
    int allocationError = 0;
};

class FakeDriveModel : public host::DriveModel {
public:
    explicit FakeDriveModel(std::map<unsigned, ScriptedDrive>& script, int& refreshes)
        : script_(script), refreshes_(refreshes)
    {
    }

    void refresh() override { ++refreshes_; }

    // Null for an index without a script; otherwise a pointer into the map, valid until that entry
    // is erased.
    const host::HostDrive* drive(unsigned index) const override
    {
        const auto found = script_.find(index);
        return found == script_.end() ? nullptr : &found->second.drive;
    }

    int volume(unsigned index, host::HostVolume& answer) override
    {
        // Unlike drive(), this throws std::out_of_range for an index without a script.
        const ScriptedDrive& drive = script_.at(index);
        // Filled in even when an error is returned.
        answer = drive.volume;
        return drive.volumeError;
    }

    int removable(unsigned index, bool& answer) override
    {
        const ScriptedDrive& drive = script_.at(index);
        answer = drive.removable;
        return drive.removableError;
    }

    int allocation(unsigned index, host::HostAllocation& answer) override
    {
        const ScriptedDrive& drive = script_.at(index);
        answer = drive.allocation;
        return drive.allocationError;
    }

private:
    std::map<unsigned, ScriptedDrive>& script_;
    int& refreshes_;
};

} // namespace kestra::testing
