#include "survey/WindowedSurvey.h"

#include "report/ShownText.h"
#include "report/Utf8Text.h"
#include "survey/DriveWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kestra {
namespace {

constexpr std::size_t labelWidth = 11;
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
FSALLOCATEBYTES allocReply = {};
FSINFO volumeReply = {};

// The text in the first size bytes at bytes, up to its NUL if it has one there.
std::string_view untilNul(const void* bytes, std::size_t size)
{
    const std::string_view text(static_cast<const char*>(bytes), size);
    return text.substr(0, text.find('\0'));
}

// Copies the NUL-terminated text at offset into a record field. The reply's lengths come from
// outside, so nothing is read past the buffer and the field always ends with its NUL.
void copyReplyText(const UCHAR* buffer, std::size_t offset, char (&field)[textFieldSize])
{
    std::size_t length = 0;
    if (offset < attachBufferSize) {
        const std::string_view text = untilNul(buffer + offset, std::min(attachBufferSize - offset, textFieldSize));
        length = cutAtCharacter(text, textFieldSize - 1);
        std::memcpy(field, text.data(), length);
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
    system.startSurvey();
    system.DosError(FERR_DISABLEHARDERR | FERR_DISABLEEXCEPTION);
    probeEachDrive(*this, [this, &system](std::uint32_t index, DriveRecord& record) {
        record.isCD = 0;
        probeAttach(system, index, record);
        if (probeRemovable(system, index, record) == NO_ERROR) {
            record.valid = probeAllocation(system, index, record) == NO_ERROR ? 1 : 0;
        } else {
            record.valid = 0;
        }
    });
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
            // The label may come without its NUL; it never takes more than its 11 places. Its
            // width is the columns its characters take, which "%-11s" does not count, so the blanks go in first
            // and the serial stays in its column.
            const std::string_view text = untilNul(volumeReply.vol.szVolLabel, sizeof volumeReply.vol.szVolLabel);
            const std::size_t labelBytes = cutAtCharacter(text, labelWidth);
            char label[2 * labelWidth + 1] = {};
            text.copy(label, labelBytes);
            if (volumeReply.ulVSN == 0) {
                // A serial of zero is one nobody told: the label stands alone rather than
                // over a made-up number.
                std::snprintf(record.labelLine, sizeof record.labelLine, "%s", label);
            } else {
                std::memset(label + labelBytes, ' ', labelWidth - shownColumns(text.substr(0, labelBytes)));
                std::snprintf(record.labelLine, sizeof record.labelLine, "%-11s  Ser.# %04lX:%04lX", label,
                              static_cast<unsigned long>(volumeReply.ulVSN >> 16),
                              static_cast<unsigned long>(volumeReply.ulVSN & 0xFFFF));
            }
        } else {
            record.labelLine[0] = 0;
        }
    }
    return 0;
}

APIRET WindowedSurvey::probeRemovable(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record)
{
    ioctlHandle = static_cast<HFILE>(-1);
    // Returning NO_ERROR without a request lets surveyDrives go on to read the space figures of a
    // remote drive.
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
    // Room for our byte counts after the FSALLOCATE; a system without them leaves fBytes 0.
    infoBufferSize = sizeof allocReply;
    allocReply = FSALLOCATEBYTES{};
    const APIRET result = system.DosQueryFSInfo(driveNumber, infoLevel, infoBuffer, infoBufferSize);
    if (result == NO_ERROR) {
        record.sectorsPerUnit = allocReply.alloc.cSectorUnit;
        record.bytesPerSector = allocReply.alloc.cbSector;
        record.unitsAvailable = allocReply.alloc.cUnitAvail;
        record.unitsTotal = allocReply.alloc.cUnit;
        record.exactKnown = allocReply.fBytes == 1 ? 1 : 0;
        record.exactTotal = ByteCount{allocReply.cbTotalHigh, allocReply.cbTotalLow};
        record.exactFree = ByteCount{allocReply.cbAvailHigh, allocReply.cbAvailLow};
    } else {
        record.sectorsPerUnit = 0;
        record.bytesPerSector = 0;
        record.unitsAvailable = 0;
        record.unitsTotal = 0;
        record.exactKnown = 0;
        record.exactTotal = ByteCount{};
        record.exactFree = ByteCount{};
    }
    if (record.bytesPerSector == cdSectorBytes) {
        record.isCD = 1;
    }
    return result;
}

} // namespace kestra
