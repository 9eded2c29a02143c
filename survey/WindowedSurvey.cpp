#include "survey/WindowedSurvey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kestra {
namespace {

constexpr std::uint32_t firstDriveIndex = 2;  // C:
constexpr std::uint32_t lastDriveIndex = 25;  // Z:
constexpr std::size_t cdNameLength = 4;
constexpr std::uint32_t cdSectorBytes = 2048;
constexpr std::uint32_t cdNameEntry = 46;
constexpr ULONG infoReplySize = 20;

// The rest of the probe's work area, one copy for every drive.
ULONG ioctlParamLength = 0;
ULONG ioctlDataLength = 0;
USHORT driveNumber = 0;
char deviceName[3] = {};
USHORT attachOrdinal = 0;
UCHAR ioctlParams[2] = {};
FSALLOCATE allocReply = {};
FSINFO volumeReply = {};

// Copies the NUL-terminated text at offset into a record field. The reply's lengths come from
// outside, so nothing is read past the buffer and the field always ends with its NUL.
void copyReplyText(const UCHAR* buffer, std::size_t offset, char (&field)[textFieldSize])
{
    std::size_t length = 0;
    if (offset < attachBufferSize) {
        const std::size_t limit = std::min(attachBufferSize - offset, textFieldSize - 1);
        const UCHAR* text = buffer + offset;
        while (length < limit && text[length] != 0) {
            ++length;
        }
        std::memcpy(field, text, length);
    }
    field[length] = 0;
}

} // namespace

WindowedSurvey::WindowedSurvey(MessageTable& table)
    : DriveSurvey(table, windowedName)
{
}

void WindowedSurvey::surveyDrives(ControlProgram& system)
{
    system.DosError(FERR_DISABLEHARDERR | FERR_DISABLEEXCEPTION);
    // Without even one record there is nowhere to probe into; the next survey tries again.
    if (firstRecord == nullptr && createRecord() == nullptr) {
        return;
    }
    lastRecord = firstRecord;
    for (std::uint32_t index = firstDriveIndex; index <= lastDriveIndex; ++index) {
        DriveRecord& record = *lastRecord;
        record.isCD = 0;
        probeAttach(system, index, record);
        if (probeRemovable(system, index, record) == NO_ERROR) {
            record.valid = probeAllocation(system, index, record) == NO_ERROR ? 1 : 0;
        } else {
            record.valid = 0;
        }
        if (record.next != nullptr) {
            lastRecord = record.next;
        } else if (index != lastDriveIndex) {
            // Appended, it becomes lastRecord; when memory is exhausted it is not, and the
            // remaining drives are probed into this record.
            createRecord();
        }
    }
}

APIRET WindowedSurvey::probeAttach(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record)
{
    std::memcpy(deviceName, "A:", sizeof deviceName);
    deviceName[0] = static_cast<char>('A' + driveIndex);
    record.letter = deviceName[0];

    std::memset(attachBuffer, 0, sizeof attachBuffer);
    attachLength = attachBufferSize;
    attachLevel = FSAIL_QUERYNAME;
    attachLengthAddress = &attachLength;
    attachBufferAddress = attachBuffer;
    const APIRET attached = system.DosQueryFSAttach(deviceName, attachOrdinal, attachLevel,
                                                    reinterpret_cast<PFSQBUFFER2>(attachBufferAddress),
                                                    attachLengthAddress);
    FSQBUFFER2 reply{};
    std::memcpy(&reply, attachBuffer, fsqNameOffset);
    if (attached == NO_ERROR) {
        copyReplyText(attachBuffer, fsqNameOffset + 1 + reply.cbName, record.fsName);
        copyReplyText(attachBuffer, fsqNameOffset + 2 + reply.cbName + reply.cbFSDName, record.labelLine);
        const std::size_t compared = std::min(cdNameLength, std::strlen(record.fsName) + 1);
        if (std::memcmp(record.fsName, messages.entry(cdNameEntry), compared) == 0) {
            record.isCD = 1;
        }
    } else {
        record.fsName[0] = 0;
        record.labelLine[0] = 0;
    }
    record.attachType = reply.iType == FSAT_LOCALDRV ? 'L' : reply.iType == FSAT_REMOTEDRV ? 'R' : ' ';

    driveNumber = static_cast<USHORT>(driveIndex + 1);
    infoLevel = FSIL_VOLSER;
    infoBuffer = &volumeReply;
    infoBufferSize = infoReplySize;
    const APIRET volume = system.DosQueryFSInfo(driveNumber, infoLevel, infoBuffer, infoBufferSize);
    if (record.attachType == 'L') {
        if (volume == NO_ERROR) {
            // The label may come without its NUL; it never takes more than its 11 places.
            const char* labelText = volumeReply.vol.szVolLabel;
            char label[sizeof volumeReply.vol.szVolLabel] = {};
            std::copy(labelText, std::find(labelText, labelText + sizeof label - 1, '\0'), label);
            std::snprintf(record.labelLine, sizeof record.labelLine, "%-11s  Ser.# %04lX:%04lX", label,
                          static_cast<unsigned long>(volumeReply.ulVSN >> 16),
                          static_cast<unsigned long>(volumeReply.ulVSN & 0xFFFF));
        } else {
            record.labelLine[0] = 0;
        }
    }
    return 0;
}

APIRET WindowedSurvey::probeRemovable(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record)
{
    ioctlHandle = static_cast<HFILE>(-1);
    if (record.attachType != 'L') {
        removableAnswer = 1;
        record.removable = 0;
        return NO_ERROR;
    }
    ioctlParams[0] = 0;
    ioctlParams[1] = static_cast<UCHAR>(driveIndex);
    ioctlParamLength = sizeof ioctlParams;
    ioctlDataLength = sizeof removableAnswer;
    const APIRET result = system.DosDevIOCtl(ioctlHandle, IOCTL_DISK, DSK_BLOCKREMOVABLE, ioctlParams,
                                             sizeof ioctlParams, &ioctlParamLength, &removableAnswer,
                                             sizeof removableAnswer, &ioctlDataLength);
    record.removable = removableAnswer == 0 ? 1 : 0;
    return result;
}

APIRET WindowedSurvey::probeAllocation(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record)
{
    driveNumber = static_cast<USHORT>(driveIndex + 1);
    infoLevel = FSIL_ALLOC;
    infoBuffer = &allocReply;
    infoBufferSize = infoReplySize;
    const APIRET result = system.DosQueryFSInfo(driveNumber, infoLevel, infoBuffer, infoBufferSize);
    if (result == NO_ERROR) {
        record.sectorsPerUnit = allocReply.cSectorUnit;
        record.bytesPerSector = allocReply.cbSector;
        record.unitsAvailable = allocReply.cUnitAvail;
        record.unitsTotal = allocReply.cUnit;
    } else {
        record.sectorsPerUnit = 0;
        record.bytesPerSector = 0;
        record.unitsAvailable = 0;
        record.unitsTotal = 0;
    }
    if (record.bytesPerSector == cdSectorBytes) {
        record.isCD = 1;
    }
    return result;
}

} // namespace kestra
