/*
 * Plays the operating system's disk calls from a map of drives held in memory, so that a test
 * decides what a survey finds. Each disk query turns its drive argument, be it text, a number
 * counted from 1 or one counted from 0, into a letter that find() looks up. A letter without an
 * entry gets ERROR_INVALID_DRIVE, or an empty string from the mount point lookups. The map is read
 * afresh at every call, so a change to it shows in the next answer. localDrives() builds a ready
 * map to assign to drives.
 */
#pragma once

#include "survey/ControlProgram.h"
#include "ui/MountPointLookup.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kestra::testing {

// One drive letter's answers. A letter with no entry has no drive.
struct ScriptedDrive {
    bool remote = false;
    std::string fsName = "EXT4";
    std::string label = "SYSTEM"; // the remote resource for a remote drive
    ULONG serial = 0x1234ABCD;
    // A unit is 8 * 512 = 4096 bytes by default, so the 1000 units make 4,096,000 bytes, 1,024,000
    // of them available.
    ULONG sectorsPerUnit = 8;
    USHORT bytesPerSector = 512;
    ULONG units = 1000;
    ULONG unitsAvailable = 250;
    std::string mountPoint = "/";
    std::string fullType = "ext4"; // the mount table's name, for the tooltip
};

// The Control Program answering from a script of drives; counts the surveys it saw.
class ScriptedControlProgram final : public ControlProgram, public MountPointLookup {
public:
    std::map<char, ScriptedDrive> drives;
    int surveys = 0;
    // Only surveyFailure() hands this out; the disk calls answer from drives whatever it holds.
    std::string failure; // what every survey's failure is

    void startSurvey() override { ++surveys; }
    APIRET DosError(ULONG) override { return NO_ERROR; }

    APIRET DosQueryFSAttach(PCSZ device, ULONG, ULONG, PFSQBUFFER2 reply, PULONG length) override
    {
        const ScriptedDrive* drive = find(device[0]);
        if (drive == nullptr) {
            return ERROR_INVALID_DRIVE;
        }
        std::string data = drive->remote ? drive->label : std::string();
        // Three terminated texts in a row, while the header's lengths leave the terminators out: a
        // local C: with EXT4 gives 3 + 5 + 1 = 9 bytes and the lengths 2, 4 and 0.
        std::string texts = std::string(device, 2) + '\0' + drive->fsName + '\0' + data + '\0';
        USHORT header[4] = {drive->remote ? FSAT_REMOTEDRV : FSAT_LOCALDRV, 2,
                            static_cast<USHORT>(drive->fsName.size()), static_cast<USHORT>(data.size())};
        auto* bytes = reinterpret_cast<UCHAR*>(reply);
        // The texts are cut to the room the caller states in *length, which must be at least
        // fsqNameOffset; a cut reply still counts as NO_ERROR.
        std::size_t size = std::min<std::size_t>(fsqNameOffset + texts.size(), *length);
        std::memcpy(bytes, header, sizeof header);
        std::memcpy(bytes + fsqNameOffset, texts.data(), size - fsqNameOffset);
        *length = static_cast<ULONG>(size);
        return NO_ERROR;
    }

    APIRET DosQueryFSInfo(ULONG disknum, ULONG level, PVOID buffer, ULONG) override
    {
        // Disk numbers count from 1 here: 3 is C:.
        const ScriptedDrive* drive = find(static_cast<char>('A' + disknum - 1));
        if (drive == nullptr) {
            return ERROR_INVALID_DRIVE;
        }
        if (level == FSIL_VOLSER) {
            FSINFO info{};
            info.ulVSN = drive->serial;
            // Cut to 11 characters; info starts zeroed, so the unused rest of the label stays
            // zero.
            info.vol.cch = static_cast<BYTE>(std::min<std::size_t>(drive->label.size(), 11));
            std::memcpy(info.vol.szVolLabel, drive->label.data(), info.vol.cch);
            std::memcpy(buffer, &info, sizeof info);
            return NO_ERROR;
        }
        // Any level other than FSIL_VOLSER gets the allocation figures.
        FSALLOCATE allocation{0, drive->sectorsPerUnit, drive->units, drive->unitsAvailable, drive->bytesPerSector};
        std::memcpy(buffer, &allocation, sizeof allocation);
        return NO_ERROR;
    }

    APIRET DosDevIOCtl(HFILE, ULONG, ULONG, PVOID params, ULONG, PULONG, PVOID data, ULONG, PULONG) override
    {
        const auto* request = static_cast<const UCHAR*>(params);
        // The second parameter byte counts drives from 0, unlike disknum above: 2 is C:.
        if (find(static_cast<char>('A' + request[1])) == nullptr) {
            return ERROR_INVALID_DRIVE;
        }
        *static_cast<BYTE*>(data) = 1; // fixed medium
        return NO_ERROR;
    }

    std::string surveyFailure() const override { return failure; }

    std::string mountPoint(char letter) const override
    {
        const ScriptedDrive* drive = find(letter);
        return drive == nullptr ? std::string() : drive->mountPoint;
    }

    std::string fileSystemType(char letter) const override
    {
        const ScriptedDrive* drive = find(letter);
        return drive == nullptr ? std::string() : drive->fullType;
    }

private:
    const ScriptedDrive* find(char letter) const
    {
        // A lookup with [] would add the missing letter and so invent a drive. Letters are
        // case-sensitive.
        auto found = drives.find(letter);
        return found == drives.end() ? nullptr : &found->second;
    }
};

// Local drives C: onwards, count of them, each with the same figures.
inline std::map<char, ScriptedDrive> localDrives(int count)
{
    std::map<char, ScriptedDrive> drives;
    for (int index = 0; index < count; ++index) {
        ScriptedDrive drive;
        drive.label = "DISK" + std::to_string(index);
        drive.mountPoint = index == 0 ? "/" : "/mnt/disk" + std::to_string(index);
        // The figures differ by index, so that mixed-up drives show: index 2 is E: with 1,002,000
        // units, 398,000 of them available.
        drive.units = 1000000u + static_cast<ULONG>(index) * 1000u;
        drive.unitsAvailable = 400000u - static_cast<ULONG>(index) * 1000u;
        drives[static_cast<char>('C' + index)] = drive;
    }
    return drives;
}

} // namespace kestra::testing
