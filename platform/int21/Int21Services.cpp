#include "platform/int21/Int21Services.h"

#include "platform/linux/TextClean.h"
#include "survey/DriveIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace kestra {

namespace {

constexpr std::size_t baseNameLength = 8;          // of a volume label in 8.3 form
constexpr std::uint32_t largestShortUnit = 0x8000; // sectors per cluster that still fit 36h
constexpr std::uint16_t fixedMedium = 1;

Registers failure(std::uint16_t errorCode)
{
    Registers answer;
    answer.ax = errorCode;
    answer.carry = true;
    return answer;
}

// The model index of a DOS drive number (1 = A:) or of a path ("C:\"); past Z: when none.
unsigned indexOfNumber(std::uint8_t driveNumber)
{
    // 0, DOS's default drive, is no drive C: to Z: either.
    return driveNumber == 0 ? lastDriveIndex + 1 : driveNumber - 1u;
}

unsigned indexOfPath(const char* path)
{
    return path == nullptr ? lastDriveIndex + 1 : driveIndexOfName(path);
}

// The model's texts are clean already; cleaning them again only cuts them to maxBytes
// without splitting a UTF-8 character.
std::string cutText(std::string_view text, std::size_t maxBytes)
{
    return linuxos::cleanText(text, maxBytes);
}

// text, cut to width and padded with blanks, without a terminator.
void putPadded(unsigned char* at, std::size_t width, std::string_view text)
{
    const std::string cut = cutText(text, width);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the DOS field has no terminator
    std::memcpy(at, cut.data(), cut.size());
    std::memset(at + cut.size(), ' ', width - cut.size());
}

// text, cut to fit with its NUL.
void putTerminated(char* at, std::size_t size, std::string_view text)
{
    const std::string cut = cutText(text, size - 1);
    std::memcpy(at, cut.data(), cut.size());
    at[cut.size()] = '\0';
}

void putQword(unsigned char* at, std::uint64_t value)
{
    putDword(at, static_cast<std::uint32_t>(value));
    putDword(at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint32_t clampedProduct(std::uint32_t count, std::uint32_t sectorsPerUnit)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{count} * sectorsPerUnit, 0xFFFFFFFF));
}

// What the drive model's error (an errno value) tells of why a drive is not ready.
NotReady notReadyOf(int error)
{
    switch (error) {
    case ETIMEDOUT:
        return NotReady::timedOut;
    case EALREADY:
        return NotReady::stillWaiting;
    // What lies at the mount point is not the mount the table named, or nothing is there.
    case ESTALE:
    case ENOENT:
        return NotReady::gone;
    // More bytes than 64 bits hold.
    case EOVERFLOW:
        return NotReady::tooLarge;
    default:
        return NotReady::noAnswer;
    }
}

} // namespace

Int21Services::Int21Services(std::unique_ptr<linuxos::DriveModel> model)
    : model_(std::move(model))
{
}

// Linux never prompts for a drive, so the handler is never called: there is nothing to hook.
void Int21Services::setInterruptVector(std::uint8_t, CriticalErrorHandler)
{
}

// The mount table is read once a survey.
void Int21Services::startSurvey()
{
    model_->refresh();
}

std::string Int21Services::surveyFailure() const
{
    return model_->tableFailed();
}

Registers Int21Services::ioctlIsRemote(std::uint8_t driveNumber)
{
    const linuxos::HostDrive* drive = model_->drive(indexOfNumber(driveNumber));
    if (drive == nullptr) {
        return failure(errorInvalidDrive);
    }
    Registers answer;
    answer.dx = drive->attach == linuxos::Attach::remote ? remoteDeviceBit : 0;
    return answer;
}

void Int21Services::setDiskTransferAddress(FindBuffer& transferArea)
{
    transferArea_ = &transferArea;
}

Registers Int21Services::findFirst(const char* pattern, std::uint16_t attributes)
{
    // Only the volume-label search is offered; no file is ever found.
    if (transferArea_ == nullptr || attributes != volumeLabelAttribute) {
        return failure(errorInvalidFunction);
    }
    const unsigned index = indexOfPath(pattern);
    const linuxos::HostDrive* drive = model_->drive(index);
    if (drive == nullptr) {
        return failure(errorPathNotFound);
    }
    if (drive->attach != linuxos::Attach::local) {
        return failure(errorNoMoreFiles);
    }
    const auto volume = model_->volume(index);
    if (volume.isError() || volume.value().label.empty()) {
        return failure(errorNoMoreFiles);
    }
    // DOS keeps a label as an 8.3 name: a dot after its eighth byte, or before the character
    // that byte belongs to. The probe removes the dot again.
    const std::string label = cutText(volume.value().label, MediaIdReply::labelSize);
    const std::size_t baseLength = cutText(label, baseNameLength).size();
    char name[FindBuffer::nameSize] = {};
    // Zero-filled and longer than any label with its dot, so the name ends with its NUL.
    static_assert(MediaIdReply::labelSize + 1 < FindBuffer::nameSize);
    std::memcpy(name, label.data(), baseLength); // NOLINT(bugprone-not-null-terminated-result)
    if (baseLength < label.size()) {
        name[baseLength] = '.';
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): as above
        std::memcpy(name + baseLength + 1, label.data() + baseLength, label.size() - baseLength);
    }
    std::memset(transferArea_->bytes, 0, FindBuffer::size);
    transferArea_->bytes[FindBuffer::attribute] = static_cast<unsigned char>(volumeLabelAttribute);
    std::memcpy(transferArea_->bytes + FindBuffer::name, name, FindBuffer::nameSize);
    return Registers{};
}

Registers Int21Services::ioctlGetMediaId(std::uint8_t driveNumber, std::uint8_t category, MediaIdReply& reply)
{
    const unsigned index = indexOfNumber(driveNumber);
    const linuxos::HostDrive* drive = model_->drive(index);
    if (drive == nullptr) {
        return failure(errorInvalidDrive);
    }
    // Without a known serial there is no media record to give: the label then comes from
    // the label search alone, and no serial is made up.
    if ((category != fat32MediaCategory && category != diskMediaCategory) || drive->attach != linuxos::Attach::local) {
        return failure(errorInvalidFunction);
    }
    const auto volume = model_->volume(index);
    if (volume.isError() || !volume.value().serial) {
        return failure(errorInvalidFunction);
    }
    putDword(reply.bytes + MediaIdReply::serialNumber, *volume.value().serial);
    putPadded(reply.bytes + MediaIdReply::volumeLabel, MediaIdReply::labelSize, volume.value().label);
    putPadded(reply.bytes + MediaIdReply::fileSystemType, MediaIdReply::typeSize, drive->fsType);
    return Registers{};
}

Registers Int21Services::getRedirectionEntry(std::uint16_t index, RedirectionName& localDeviceName,
                                             RedirectionName& networkName)
{
    unsigned remotesBefore = 0;
    for (unsigned driveIndex = firstDriveIndex; driveIndex <= lastDriveIndex; ++driveIndex) {
        const linuxos::HostDrive* drive = model_->drive(driveIndex);
        if (drive == nullptr || drive->attach != linuxos::Attach::remote) {
            continue;
        }
        if (remotesBefore++ == index) {
            const char deviceName[] = {static_cast<char>('A' + driveIndex), ':', '\0'};
            putTerminated(localDeviceName, sizeof localDeviceName, deviceName);
            putTerminated(networkName, sizeof networkName, drive->source);
            Registers answer;
            answer.bx = diskDeviceType;
            return answer;
        }
    }
    return failure(errorNoMoreFiles);
}

Registers Int21Services::ioctlIsRemovable(std::uint8_t driveNumber)
{
    const unsigned index = indexOfNumber(driveNumber);
    const linuxos::HostDrive* drive = model_->drive(index);
    if (drive == nullptr) {
        return failure(errorInvalidDrive);
    }
    // A network redirector does not know the request.
    if (drive->attach == linuxos::Attach::remote) {
        return failure(errorInvalidFunction);
    }
    const auto removable = model_->removable(index);
    if (removable.isError()) {
        return failure(errorNotReady);
    }
    Registers answer;
    answer.ax = removable.value() ? 0 : fixedMedium;
    return answer;
}

Registers Int21Services::getExtendedFreeSpace(const char* rootPath, FreeSpaceReply& reply, std::uint16_t replyLength)
{
    const unsigned index = indexOfPath(rootPath);
    if (model_->drive(index) == nullptr) {
        return failure(errorInvalidDrive);
    }
    if (replyLength < FreeSpaceReply::size) {
        return failure(errorBadLength);
    }
    const auto checked = linuxos::checkedAllocation(*model_, index);
    if (checked.isError()) {
        return failure(errorNotReady);
    }
    const linuxos::AllocationBytes& exact = checked.value().bytes;
    const linuxos::FittedAllocation fitted = linuxos::fitAllocation(checked.value().figures, 0xFFFFFFFF);
    unsigned char* bytes = reply.bytes;
    const bool withBytes = replyLength >= FreeSpaceReply::extendedSize;
    std::memset(bytes, 0, withBytes ? FreeSpaceReply::extendedSize : FreeSpaceReply::size);
    if (withBytes) {
        putDword(bytes + FreeSpaceReply::bytesGiven, 1);
        putQword(bytes + FreeSpaceReply::totalBytes, exact.total);
        putQword(bytes + FreeSpaceReply::availableBytes, exact.available);
    }
    putWord(bytes + FreeSpaceReply::structureSize, FreeSpaceReply::size);
    putDword(bytes + FreeSpaceReply::sectorsPerCluster, fitted.sectorsPerUnit);
    putDword(bytes + FreeSpaceReply::bytesPerSector, fitted.bytesPerSector);
    putDword(bytes + FreeSpaceReply::availableClusters, fitted.unitsAvailable);
    putDword(bytes + FreeSpaceReply::totalClusters, fitted.unitsTotal);
    putDword(bytes + FreeSpaceReply::availableSectors, clampedProduct(fitted.unitsAvailable, fitted.sectorsPerUnit));
    putDword(bytes + FreeSpaceReply::totalSectors, clampedProduct(fitted.unitsTotal, fitted.sectorsPerUnit));
    putDword(bytes + FreeSpaceReply::availableUnits, fitted.unitsAvailable);
    putDword(bytes + FreeSpaceReply::totalUnits, fitted.unitsTotal);
    return Registers{};
}

Registers Int21Services::getDiskFreeSpace(std::uint8_t driveNumber)
{
    const unsigned index = indexOfNumber(driveNumber);
    Registers answer;
    if (model_->drive(index) == nullptr) {
        answer.ax = invalidDriveAnswer;
        return answer;
    }
    // A drive too large for any figure is not ready here either.
    const auto checked = linuxos::checkedAllocation(*model_, index);
    if (checked.isError()) {
        answer.ax = invalidDriveAnswer;
        return answer;
    }
    // A drive too large for 16-bit figures is understated, as DOS does; the cluster size
    // stays below FFFFh, which would read as an invalid drive.
    const linuxos::FittedAllocation fitted = linuxos::fitAllocation(checked.value().figures, 0xFFFF, largestShortUnit);
    answer.ax = static_cast<std::uint16_t>(fitted.sectorsPerUnit);
    answer.bx = static_cast<std::uint16_t>(fitted.unitsAvailable);
    answer.cx = static_cast<std::uint16_t>(fitted.bytesPerSector);
    answer.dx = static_cast<std::uint16_t>(fitted.unitsTotal);
    return answer;
}

NotReady Int21Services::whyNotReady(std::uint8_t driveNumber)
{
    const unsigned index = indexOfNumber(driveNumber);
    if (model_->drive(index) == nullptr) {
        return NotReady::noAnswer;
    }
    const auto checked = linuxos::checkedAllocation(*model_, index);
    return notReadyOf(checked.isError() ? checked.error().code : 0);
}

bool Int21Services::driveDetails(char letter, DriveDetails& details)
{
    const char name[] = {letter, ':', '\0'};
    const unsigned index = driveIndexOfName(name);
    const linuxos::HostDrive* drive = model_->drive(index);
    if (drive == nullptr) {
        return false;
    }
    details = DriveDetails{drive->systemMountPoint, drive->systemFsType, drive->systemSource, {}, {}};
    // A remote drive's volume is never asked: it may be a trip to its server.
    if (drive->attach != linuxos::Attach::local) {
        return true;
    }
    const auto volume = model_->volume(index);
    if (!volume.isError()) {
        if (!volume.value().systemLabel.empty()) {
            details.label = volume.value().systemLabel;
        }
        details.serial = volume.value().serial;
    }
    return true;
}

std::unique_ptr<Int21Services> makeDosServices()
{
    return std::make_unique<Int21Services>(linuxos::makeLinuxDriveModel());
}

} // namespace kestra
