/*
 * Fills one record per drive from DOS calls. surveyDrives opens the survey, installs the critical
 * error handler and then runs three probes on each drive: attach, removable, allocation. Their
 * order matters, because the allocation probe recognises a CD partly by the file-system name the
 * attach probe left. All of them share the static work areas below, so two surveys must not run at
 * once, and an answer has to be copied into the record before the next drive is probed.
 */
#include "dos/DosProbe.h"

#include "dos/FieldText.h"
#include "survey/DriveWalk.h"

#include <cstdio>
#include <cstring>

namespace kestra {

namespace {

constexpr std::size_t labelWidth = 12;
constexpr std::size_t networkNameShown = 38;
constexpr std::uint32_t localFsEntry = 45;
constexpr std::uint32_t labelledRemoteFsEntry = 46;
constexpr std::uint32_t networkFsEntry = 47;
constexpr std::uint32_t cdFsEntry = 48;
constexpr std::uint32_t cdSectorSize = 2048;

// The work areas, one copy reused for every drive.
char rootPath[4];
FreeSpaceReply freeSpaceReply;
MediaIdReply mediaIdReply;
FindBuffer findBuffer;
RedirectionName localDeviceName;
RedirectionName networkName;
// "Ser.# 1A2B:3C4D" has 15 characters, so with its terminator it fills this exactly.
char serialText[16];

// Runs inside a DOS call: it may touch nothing but its answer.
std::uint8_t answerCriticalError(std::uint16_t, std::uint16_t)
{
    return criticalErrorIgnore;
}

char driveLetter(unsigned driveIndex)
{
    return static_cast<char>('A' + driveIndex);
}

std::uint8_t driveNumber(unsigned driveIndex)
{
    // DOS counts drives from 1, so index 2, drive C:, becomes 3.
    return static_cast<std::uint8_t>(driveIndex + 1);
}

// Changes only the pointer type: the text may lack a terminator, so callers pass the field size
// along.
const char* asText(const unsigned char* bytes)
{
    return reinterpret_cast<const char*>(bytes);
}

void findVolumeLabel(DosSurvey& survey, DosServices& dos, char letter, DriveRecord& record)
{
    // The search pattern is built in labelLine itself, which the answer then replaces.
    std::snprintf(record.labelLine, sizeof record.labelLine, "%c:\\*.*", letter);
    dos.setDiskTransferAddress(findBuffer);
    if (dos.findFirst(record.labelLine, volumeLabelAttribute).carry) {
        // Removes the search pattern; the empty line also tells readMediaRecord to use the label
        // from the media record.
        record.labelLine[0] = '\0';
        return;
    }
    // DOS gives an 11-character label in 8.3 form.
    copyField(record.labelLine, asText(findBuffer.bytes + FindBuffer::name), FindBuffer::nameSize, survey.namesCharset);
    // A label such as MYDISKLABEL arrives as MYDISKLA.BEL; without its dot it is whole again.
    removeFirstDot(record.labelLine);
    // A provisional name: the media record or the redirection list may replace it, and
    // probeAllocation looks for it when the sectors are CD-sized.
    if (record.attachType == 'R') {
        copyText(record.fsName, survey.messages.entry(labelledRemoteFsEntry));
    }
}

void readMediaRecord(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record)
{
    // The reply is shared by all drives, so the serial number, label and type of the one before
    // are wiped first.
    std::memset(mediaIdReply.bytes + MediaIdReply::serialNumber, 0, MediaIdReply::size - MediaIdReply::serialNumber);
    putWord(mediaIdReply.bytes + MediaIdReply::infoLevel, 0);
    // The second category is asked only if the first fails. If both fail, the name and label found
    // so far stay, with no padding or serial number.
    if (dos.ioctlGetMediaId(driveNumber(driveIndex), fat32MediaCategory, mediaIdReply).carry
        && dos.ioctlGetMediaId(driveNumber(driveIndex), diskMediaCategory, mediaIdReply).carry) {
        return;
    }
    // Neither field is terminated: each is read no further than its size.
    copyField(record.fsName, asText(mediaIdReply.bytes + MediaIdReply::fileSystemType), MediaIdReply::typeSize,
              survey.namesCharset);
    if (record.labelLine[0] == '\0') {
        copyField(record.labelLine, asText(mediaIdReply.bytes + MediaIdReply::volumeLabel), MediaIdReply::labelSize,
                  survey.namesCharset);
    }
    // One column more than the 11 characters of a full label, which keeps a blank before the
    // serial number.
    padWithBlanks(record.labelLine, labelWidth);
    const std::uint32_t serial = getDword(mediaIdReply.bytes + MediaIdReply::serialNumber);
    // The high word comes first: 1A2B3C4Dh is shown as 1A2B:3C4D.
    std::snprintf(serialText, sizeof serialText, "Ser.# %04lX:%04lX", static_cast<unsigned long>(serial >> 16),
                  static_cast<unsigned long>(serial & 0xFFFF));
    appendText(record.labelLine, serialText);
}

void scanRedirectionList(DosSurvey& survey, DosServices& dos, char letter, DriveRecord& record)
{
    std::memset(localDeviceName, 0, sizeof localDeviceName);
    std::memset(networkName, 0, sizeof networkName);
    // A later matching entry replaces an earlier one.
    for (std::uint32_t index = 0; index <= 0xFFFF; ++index) {
        // The 32-bit index can pass FFFFh and so end the loop, which a 16-bit one would never do;
        // the call gets its low 16 bits.
        const Registers entry = dos.getRedirectionEntry(static_cast<std::uint16_t>(index), localDeviceName,
                                                        networkName);
        // Any error ends the scan, not just the one for no more entries.
        if (entry.carry) {
            return;
        }
        // The device type is in BL alone, so BH is masked off.
        if ((entry.bx & 0xFF) == diskDeviceType && localDeviceName[0] == letter) {
            copyText(record.fsName, survey.messages.entry(networkFsEntry));
            record.attachType = 'R';
            // The network name replaces the whole label line, serial number included.
            copyColumns(record.labelLine, networkName, sizeof networkName, networkNameShown, survey.namesCharset);
        }
    }
}

} // namespace

void surveyDrives(DosSurvey& survey, DosServices& dos)
{
    dos.startSurvey();
    // Must be in place before the first drive is touched: DOS's default handler would stop at a
    // drive without a disk and ask the user what to do.
    dos.setInterruptVector(criticalErrorInterrupt, answerCriticalError);
    probeEachDrive(survey, [&survey, &dos](unsigned index, DriveRecord& record) {
        // Once memory has run out, one record takes every remaining drive in turn, so
        // nothing of the drive before may stay in it.
        record.isCD = 0;
        probeAttach(survey, dos, index, record);
        if (probeRemovable(survey, dos, index, record) == 0) {
            // The probe returns 0 for success while valid uses 1, hence the inversion.
            record.valid = probeAllocation(survey, dos, index, record) == 0 ? 1 : 0;
        } else {
            record.valid = 0;
        }
        // Valid records get noAnswer too, so notReady tells something only when valid is 0.
        record.notReady = record.valid != 0 ? NotReady::noAnswer : dos.whyNotReady(driveNumber(index));
    });
}

std::uint32_t probeAttach(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record)
{
    const char letter = driveLetter(driveIndex);
    record.letter = letter;
    // Later steps may leave the name unset, and a reused record would then show the previous
    // drive's.
    record.fsName[0] = '\0';

    const Registers remote = dos.ioctlIsRemote(driveNumber(driveIndex));
    if (remote.carry) {
        // A failed query does not end the probe; the redirection list can still turn this into
        // 'R'.
        record.attachType = ' ';
    } else if ((remote.dx & remoteDeviceBit) != 0) {
        record.attachType = 'R';
    } else {
        record.attachType = 'L';
        copyText(record.fsName, survey.messages.entry(localFsEntry));
    }

    // These three build on each other: the media record supplies a label only where the search
    // found none, and the redirection list comes last so that its names win.
    findVolumeLabel(survey, dos, letter, record);
    readMediaRecord(survey, dos, driveIndex, record);
    scanRedirectionList(survey, dos, letter, record);
    return 0;
}

std::uint32_t probeRemovable(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record)
{
    // AL is taken whether the call succeeded or not: on failure it holds the error code.
    const Registers answer = dos.ioctlIsRemovable(driveNumber(driveIndex));
    survey.removableAnswer = static_cast<std::uint8_t>(answer.ax & 0xFF);
    record.removable = survey.removableAnswer == 0 ? 1 : 0;
    // Only error 15 rejects the drive. Error 1 reads the same as the answer 1, fixed, and the
    // drive goes on to the allocation probe.
    return survey.removableAnswer == errorInvalidDrive ? 1 : 0;
}

std::uint32_t probeAllocation(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record)
{
    // Three characters and the terminator fill the four bytes of rootPath.
    std::snprintf(rootPath, sizeof rootPath, "%c:\\", driveLetter(driveIndex));
    // Room for our byte counts too; a DOS without them leaves bytesGiven 0.
    std::memset(freeSpaceReply.bytes, 0, sizeof freeSpaceReply.bytes);
    putWord(freeSpaceReply.bytes + FreeSpaceReply::structureSize, FreeSpaceReply::extendedSize);
    putWord(freeSpaceReply.bytes + FreeSpaceReply::version, 0);
    // Cleared up front because only a reply with byte counts sets them again.
    record.exactKnown = 0;
    record.exactTotal = ByteCount{};
    record.exactFree = ByteCount{};

    std::uint32_t result = 0;
    // A DOS without 7303h may leave the carry clear; the zero sector size gives it away.
    const Registers extended = dos.getExtendedFreeSpace(rootPath, freeSpaceReply, FreeSpaceReply::extendedSize);
    if (!extended.carry && getDword(freeSpaceReply.bytes + FreeSpaceReply::bytesPerSector) != 0) {
        record.sectorsPerUnit = getDword(freeSpaceReply.bytes + FreeSpaceReply::sectorsPerCluster);
        record.bytesPerSector = getDword(freeSpaceReply.bytes + FreeSpaceReply::bytesPerSector);
        record.unitsAvailable = getDword(freeSpaceReply.bytes + FreeSpaceReply::availableClusters);
        record.unitsTotal = getDword(freeSpaceReply.bytes + FreeSpaceReply::totalClusters);
        if (getDword(freeSpaceReply.bytes + FreeSpaceReply::bytesGiven) == 1) {
            record.exactKnown = 1;
            record.exactTotal = getQword(freeSpaceReply.bytes + FreeSpaceReply::totalBytes);
            record.exactFree = getQword(freeSpaceReply.bytes + FreeSpaceReply::availableBytes);
        }
    } else {
        const Registers space = dos.getDiskFreeSpace(driveNumber(driveIndex));
        // This call reports failure through AX, not the carry flag. The zeroed figures keep the
        // previous drive's out of the record and also fail the CD test below.
        if (space.ax == invalidDriveAnswer) {
            record.sectorsPerUnit = 0;
            record.bytesPerSector = 0;
            record.unitsAvailable = 0;
            record.unitsTotal = 0;
            result = 1;
        } else {
            record.sectorsPerUnit = space.ax;
            record.bytesPerSector = space.cx;
            record.unitsAvailable = space.bx;
            record.unitsTotal = space.dx;
        }
    }

    if (record.bytesPerSector == cdSectorSize) {
        // Only the provisional name gives way to the CD one. A drive named by its media record or
        // the redirection list keeps that name, yet still counts as a CD.
        if (std::strcmp(record.fsName, survey.messages.entry(labelledRemoteFsEntry)) == 0) {
            copyText(record.fsName, survey.messages.entry(cdFsEntry));
        }
        record.isCD = 1;
    }
    return result;
}

} // namespace kestra
