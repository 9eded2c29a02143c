/*
 * Answers the OS/2-style control program calls for drives out of a DriveModel of this Linux
 * machine. Each query checks its arguments, turns a device name or disk number into a zero-based
 * drive index, asks the model and packs the answer into the caller's buffer. Failures of the model
 * arrive as errno values and leave through errorFromModel as OS/2 return codes. The model is the
 * state all methods share; startSurvey refreshes it, and surveyFailure passes on what it says of
 * the table.
 */
#include "platform/cp/LinuxControlProgram.h"

#include "platform/cp/FileSystemName.h"

#include "survey/DriveIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace kestra {

namespace {

// One past the last drive index. The lookups hand it to the model like any other index and rely on
// getting null back.
constexpr unsigned noDrive = lastDriveIndex + 1;
constexpr std::size_t labelLength = 11;
constexpr HFILE noDevice = 0xFFFFFFFF;
constexpr BYTE removableMedium = 0;
constexpr BYTE fixedMedium = 1;

// "C:" in either case names index 2; anything else names no drive.
unsigned indexOfDeviceName(PCSZ name)
{
    // The length is tested first, so "C:\" or a bare "C" names no drive.
    return name == nullptr || std::string_view(name).size() != 2 ? noDrive : driveIndexOfName(name);
}

// 1 is A:; 0, the current drive, is never one of C: to Z:.
unsigned indexOfDiskNumber(ULONG disknum)
{
    // C: is disk 3 and index 2. Testing for 0 before subtracting matters, since an unsigned 0 - 1
    // would wrap, and the upper bound is applied before the value is narrowed.
    return disknum == 0 || disknum > noDrive ? noDrive : static_cast<unsigned>(disknum - 1);
}

} // namespace

// Folds the errno values into the few codes a caller tells apart. A missing medium, a timeout and
// an unreachable server all read as a drive that is not ready; a value not listed becomes a
// general failure.
APIRET errorFromModel(int error)
{
    switch (error) {
    case 0:
        return NO_ERROR;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTSUP:
    case ENOTTY:
    case ENOSYS:
        return ERROR_NOT_SUPPORTED;
    case ENOMEDIUM:
    case ETIMEDOUT:
    case EALREADY:
    case EIO:
    case ENODEV:
    case ENXIO:
    case ENOENT:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case EOVERFLOW: // a drive too large for any figure
        return ERROR_NOT_READY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Takes ownership of the model, which must not be null: the methods use it without testing.
LinuxControlProgram::LinuxControlProgram(std::unique_ptr<linuxos::DriveModel> model)
    : model_(std::move(model))
{
}

const linuxos::HostDrive* LinuxControlProgram::driveOfLetter(char letter) const
{
    const char name[] = {letter, ':', '\0'};
    return model_->drive(indexOfDeviceName(name));
}

std::string LinuxControlProgram::mountPoint(char letter) const
{
    const linuxos::HostDrive* drive = driveOfLetter(letter);
    // An empty string means that the letter has no drive.
    return drive == nullptr ? std::string() : drive->mountPoint;
}

std::string LinuxControlProgram::fileSystemType(char letter) const
{
    const linuxos::HostDrive* drive = driveOfLetter(letter);
    return drive == nullptr ? std::string() : drive->fsType;
}

// Linux never shows a pop-up for a drive: there is no mode to set.
APIRET LinuxControlProgram::DosError(ULONG)
{
    return NO_ERROR;
}

// The mount table is read once a survey.
void LinuxControlProgram::startSurvey()
{
    model_->refresh();
}

std::string LinuxControlProgram::surveyFailure() const
{
    return model_->tableFailed();
}

// The level is judged before the pointers and the pointers before the drive, which decides the
// code returned when several arguments are wrong. On entry *pcbBuffLength is the room in the
// buffer; on success it becomes the bytes written.
APIRET LinuxControlProgram::DosQueryFSAttach(PCSZ pszDeviceName, ULONG, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                                             PULONG pcbBuffLength)
{
    if (ulFSAInfoLevel != FSAIL_QUERYNAME) {
        return ERROR_INVALID_LEVEL;
    }
    if (pfsqb == nullptr || pcbBuffLength == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const unsigned index = indexOfDeviceName(pszDeviceName);
    const linuxos::HostDrive* drive = model_->drive(index);
    if (drive == nullptr) {
        return ERROR_INVALID_DRIVE;
    }
    const bool remote = drive->attach == linuxos::Attach::remote;
    // The name is rebuilt from the index, so a query for "c:" is answered with "C:". The array has
    // no terminator, hence the explicit size in the view.
    const char name[] = {static_cast<char>('A' + index), ':'};
    const std::string_view deviceName(name, sizeof name);
    // Only a remote drive has attach data, its source. A local one reports length 0 but still gets
    // the terminator.
    const std::string_view attachData = remote ? std::string_view(drive->source) : std::string_view();
    const std::string fsdName = fileSystemName(drive->fsType);

    const FSQBUFFER2 header{remote ? FSAT_REMOTEDRV : FSAT_LOCALDRV,
                            static_cast<USHORT>(deviceName.size()),
                            static_cast<USHORT>(fsdName.size()),
                            static_cast<USHORT>(attachData.size()),
                            {}};
    // The fixed part is copied only up to fsqNameOffset, where the names begin. Each follows with
    // a NUL that its length field leaves out: "C:", "ext4" and no attach data add 3 + 5 + 1 = 9
    // bytes.
    std::string reply(reinterpret_cast<const char*>(&header), fsqNameOffset);
    for (std::string_view text : {deviceName, std::string_view(fsdName), attachData}) {
        reply.append(text);
        reply.push_back('\0');
    }

    // A reply that does not fit is cut at the buffer's end and reported as such.
    const std::size_t written = std::min<std::size_t>(reply.size(), *pcbBuffLength);
    std::memcpy(pfsqb, reply.data(), written);
    // On overflow the caller's length stays as it was passed in.
    if (written < reply.size()) {
        return ERROR_BUFFER_OVERFLOW;
    }
    *pcbBuffLength = static_cast<ULONG>(written);
    return NO_ERROR;
}

// Serves two levels, allocation figures and volume label with serial. Level, drive and buffer
// pointer are checked before the model is asked for figures, and nothing is written to pBuf unless
// the call succeeds.
APIRET LinuxControlProgram::DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf)
{
    if (infolevel != FSIL_ALLOC && infolevel != FSIL_VOLSER) {
        return ERROR_INVALID_LEVEL;
    }
    const unsigned index = indexOfDiskNumber(disknum);
    if (model_->drive(index) == nullptr) {
        return ERROR_INVALID_DRIVE;
    }
    if (pBuf == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }

    if (infolevel == FSIL_VOLSER) {
        if (cbBuf < sizeof(FSINFO)) {
            return ERROR_BUFFER_OVERFLOW;
        }
        const auto found = model_->volume(index);
        if (found.isError()) {
            return errorFromModel(found.error().code);
        }
        const linuxos::HostVolume& volume = found.value();
        FSINFO info{};
        info.ulVSN = volume.serial.value_or(0); // zero: no serial is known
        // The label is cut at 11 bytes, not characters; cch holds the length after the cut, and
        // the zeroed structure leaves the rest of the copied field zero.
        const std::size_t length = std::min(volume.label.size(), labelLength);
        info.vol.cch = static_cast<BYTE>(length);
        std::memcpy(info.vol.szVolLabel, volume.label.data(), length);
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }

    if (cbBuf < sizeof(FSALLOCATE)) {
        return ERROR_BUFFER_OVERFLOW;
    }
    const auto checked = linuxos::checkedAllocation(*model_, index);
    if (checked.isError()) {
        return errorFromModel(checked.error().code);
    }
    const linuxos::HostAllocation& allocation = checked.value().figures;
    const linuxos::AllocationBytes& bytes = checked.value().bytes;
    // The figures are fitted to the largest ULONG because the reply's unit counts are fields of
    // that size.
    const linuxos::FittedAllocation fitted = linuxos::fitAllocation(allocation, std::numeric_limits<ULONG>::max());
    const FSALLOCATE reply{0, fitted.sectorsPerUnit, fitted.unitsTotal, fitted.unitsAvailable,
                           static_cast<USHORT>(fitted.bytesPerSector)};
    // A buffer with room only for the plain structure gets just that; the exact byte counts follow
    // only when the larger one fits.
    if (cbBuf < sizeof(FSALLOCATEBYTES)) {
        std::memcpy(pBuf, &reply, sizeof reply);
        return NO_ERROR;
    }
    // Each 64-bit count is split into a high and a low half: 5,000,000,000 bytes become 1 and
    // 705,032,704. They come from the checked byte counts, not from the fitted units.
    const FSALLOCATEBYTES withBytes{reply,
                                    1,
                                    static_cast<ULONG>(bytes.total >> 32),
                                    static_cast<ULONG>(bytes.total),
                                    static_cast<ULONG>(bytes.available >> 32),
                                    static_cast<ULONG>(bytes.available)};
    std::memcpy(pBuf, &withBytes, sizeof withBytes);
    return NO_ERROR;
}

APIRET LinuxControlProgram::DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                                        ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                                        PULONG pcbDataLen)
{
    if (category != IOCTL_DISK) {
        return ERROR_INVALID_CATEGORY;
    }
    if (function != DSK_BLOCKREMOVABLE) {
        return ERROR_INVALID_FUNCTION;
    }
    // No device is ever opened: the drive is named by the parameter packet alone.
    if (hDevice != noDevice) {
        return ERROR_INVALID_HANDLE;
    }
    // The parameter packet needs two bytes, as the drive is in the second, and the answer takes
    // one.
    if (pParams == nullptr || cbParmLenMax < 2 || pData == nullptr || cbDataLenMax < 1) {
        return ERROR_INVALID_PARAMETER;
    }
    // This number is already zero-based, 2 for C:, unlike the disk number that DosQueryFSInfo
    // takes.
    const unsigned index = static_cast<const UCHAR*>(pParams)[1];
    if (model_->drive(index) == nullptr) {
        return ERROR_INVALID_DRIVE;
    }
    const auto removable = model_->removable(index);
    if (removable.isError()) {
        return errorFromModel(removable.error().code);
    }
    *static_cast<BYTE*>(pData) = removable.value() ? removableMedium : fixedMedium;
    // Both length pointers are optional and are written only on success.
    if (pcbParmLen != nullptr) {
        *pcbParmLen = 2;
    }
    if (pcbDataLen != nullptr) {
        *pcbDataLen = 1;
    }
    return NO_ERROR;
}

std::unique_ptr<LinuxControlProgram> makeControlProgram()
{
    return std::make_unique<LinuxControlProgram>(linuxos::makeLinuxDriveModel());
}

} // namespace kestra
