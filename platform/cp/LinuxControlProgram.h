#pragma once

#include "platform/linux/DriveModel.h"
#include "survey/ControlProgram.h"
#include "ui/MountPointLookup.h"

#include <memory>

namespace kestra {

// The Control Program calls of the drive probe, answered from this machine's drives: a
// lettered mount is a drive, a network or FUSE mount a remote one. The same object answers where
// each drive letter of its last survey is mounted, for the report list's tooltips.
class LinuxControlProgram final : public ControlProgram, public MountPointLookup {
public:
    explicit LinuxControlProgram(std::unique_ptr<linuxos::DriveModel> model);

    APIRET DosError(ULONG error) override;
    void startSurvey() override;
    APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                            PULONG pcbBuffLength) override;
    APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) override;
    APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                       PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) override;
    std::string surveyFailure() const override;

    // For the report list's tooltips: where the letter is mounted, from the last survey's table.
    std::string mountPoint(char letter) const override;
    // The mount table's own name of the letter's file system, for the same tooltips.
    std::string fileSystemType(char letter) const override;

private:
    // The drive of the last survey at that letter, or nullptr.
    const linuxos::HostDrive* driveOfLetter(char letter) const;

    std::unique_ptr<linuxos::DriveModel> model_;
};

// The return code for a failed query of the drive model (an errno value).
APIRET errorFromModel(int error);

// The calls on this machine's own drives.
std::unique_ptr<LinuxControlProgram> makeControlProgram();

} // namespace kestra
