/*
 * Stands in for DOS with an implementation of DosServices that answers from tables the test fills.
 * A request looks up its drive in drives and returns that drive's scripted registers and reply
 * bytes, or a failure when there is no entry. Along the way it checks what the caller prepared,
 * such as cleared reply buffers, size fields and path patterns, and notes the calls so that a test
 * can examine them afterwards. Interrupt vector and findFirst depend on earlier calls: startSurvey
 * and setDiskTransferAddress come first.
 */
#pragma once

#include "dos/DosServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kestra::testing {

// How a drive answers 7303h: with the figures, with the carry set, or as a DOS that does
// not know the function (no carry, reply untouched).
enum class Extended { answers, fails, unknown };

// What one drive answers. A drive index without an entry has no drive at all.
struct FakeDrive {
    bool remote = false;
    std::string volumeEntry{};              // as find first names it; empty: no volume entry
    std::vector<std::uint8_t> categories{}; // media-ID categories that answer
    std::uint32_t serial = 0;
    std::string mediaLabel = "NO NAME    ";       // the 11 bytes of the label field
    std::string mediaType = "FAT16   ";           // the 8 bytes of the type field
    Registers removableAnswer{1, 0, 0, 0, false}; // fixed medium
    Extended extended = Extended::answers;
    std::uint32_t sectorsPerCluster = 8;
    std::uint32_t bytesPerSector = 512;
    std::uint32_t availableClusters = 100;
    std::uint32_t totalClusters = 1000;
    // These 36h figures differ from the 7303h ones above in all but the sector size, so a record
    // shows which of the two queries it was filled from.
    Registers diskFree{4, 50, 512, 500, false};
    // Capacity and free space in bytes, given past DOS's 44 bytes where there is room.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> exactBytes{};
    NotReady notReady = NotReady::noAnswer; // why its free space query fails, when it does
};

// One redirection-list entry; the names go in as raw bytes, so they may lack a terminator.
struct FakeRedirection {
    std::string localDeviceName;
    std::string networkName;
    // Any other value makes the entry something else than a disk; the printer case uses 3 and
    // expects the entry to be ignored although its name is "D:".
    std::uint8_t deviceType = diskDeviceType;
};

class FakeDosServices : public DosServices {
public:
    std::map<unsigned, FakeDrive> drives; // by drive index: 2 for C:
    std::vector<FakeRedirection> redirections;

    // Gains one entry per setInterruptVector call; that method uses its size as the number of
    // earlier surveys.
    std::vector<std::uint8_t> vectorsSet;
    CriticalErrorHandler handler = nullptr;
    std::map<unsigned, std::vector<std::uint8_t>> mediaCategoriesAsked;
    // Counts by drive index, not drive number. Calls count before the drive is looked up, so
    // failed ones are included.
    std::map<unsigned, int> extendedQueries;
    std::map<unsigned, int> diskFreeQueries;
    std::map<unsigned, int> removableQueries;

    int surveysStarted = 0;

    void startSurvey() override { ++surveysStarted; }
    void setInterruptVector(std::uint8_t interrupt, CriticalErrorHandler installed) override
    {
        // Each survey is started before its first call.
        EXPECT_EQ(surveysStarted, static_cast<int>(vectorsSet.size()) + 1);
        vectorsSet.push_back(interrupt);
        handler = installed;
    }

    Registers ioctlIsRemote(std::uint8_t driveNumber) override
    {
        // Drive numbers count from 1 for A:, so 4 becomes index 3, D:. A 0 would wrap to the
        // largest unsigned value, which has no entry.
        const FakeDrive* drive = find(driveNumber - 1u);
        if (drive == nullptr) {
            return failure(errorInvalidDrive);
        }
        // DOS marks a remote drive by bit 12 of DX, set in 0x9000 and clear in 0x0040.
        return Registers{0, 0, 0, static_cast<std::uint16_t>(drive->remote ? 0x9000 : 0x0040), false};
    }

    // Keeps the address, not a copy: the buffer must still exist when findFirst writes into it.
    void setDiskTransferAddress(FindBuffer& area) override { transferArea_ = &area; }

    Registers findFirst(const char* pattern, std::uint16_t attributes) override
    {
        EXPECT_EQ(attributes, volumeLabelAttribute);
        EXPECT_NE(transferArea_, nullptr);
        const unsigned index = static_cast<unsigned>(pattern[0] - 'A');
        EXPECT_STREQ(pattern + 1, ":\\*.*");
        const FakeDrive* drive = find(index);
        // A missing drive and a drive without a label look the same to the caller, as both end in
        // errorNoMoreFiles.
        if (drive == nullptr || drive->volumeEntry.empty()) {
            return failure(errorNoMoreFiles);
        }
        // Leaves no zero bytes in the buffer, so a caller that reads past the name or expects a
        // cleared area gets visible garbage.
        std::memset(transferArea_->bytes, 0x5A, FindBuffer::size);
        putRaw(transferArea_->bytes + FindBuffer::name, FindBuffer::nameSize, drive->volumeEntry);
        // A name that fills the whole field gets no terminator here, so the caller has to bound
        // its reading by nameSize.
        if (drive->volumeEntry.size() < FindBuffer::nameSize) {
            transferArea_->bytes[FindBuffer::name + drive->volumeEntry.size()] = 0;
        }
        return Registers{};
    }

    Registers ioctlGetMediaId(std::uint8_t driveNumber, std::uint8_t category, MediaIdReply& reply) override
    {
        const unsigned index = driveNumber - 1u;
        // Noted before any check, so a request that fails appears in the list too, in the order of
        // asking.
        mediaCategoriesAsked[index].push_back(category);
        EXPECT_EQ(getWord(reply.bytes + MediaIdReply::infoLevel), 0);
        const unsigned char* fields = reply.bytes + MediaIdReply::serialNumber;
        const unsigned char* end = reply.bytes + MediaIdReply::size;
        // The caller has to hand over a cleared reply for each request, the second category
        // included.
        EXPECT_TRUE(std::all_of(fields, end, [](unsigned char c) { return c == 0; }));
        const FakeDrive* drive = find(index);
        if (drive == nullptr) {
            return failure(errorInvalidDrive);
        }
        // The drive exists but does not know this category, which gives another code than a
        // missing drive does.
        if (std::find(drive->categories.begin(), drive->categories.end(), category) == drive->categories.end()) {
            return failure(errorInvalidFunction);
        }
        putDword(reply.bytes + MediaIdReply::serialNumber, drive->serial);
        putRaw(reply.bytes + MediaIdReply::volumeLabel, MediaIdReply::labelSize, drive->mediaLabel);
        putRaw(reply.bytes + MediaIdReply::fileSystemType, MediaIdReply::typeSize, drive->mediaType);
        return Registers{};
    }

    Registers getRedirectionEntry(std::uint16_t index, RedirectionName& localDeviceName,
                                  RedirectionName& networkName) override
    {
        // Ends the caller's walk: indexes run from 0 in the order of the vector, and the first one
        // past the end fails.
        if (index >= redirections.size()) {
            return failure(errorNoMoreFiles);
        }
        const FakeRedirection& entry = redirections[index];
        writeName(localDeviceName, entry.localDeviceName);
        writeName(networkName, entry.networkName);
        // The device type is the low byte of the second register, under a high byte of 1: type 3
        // arrives as 0x0103, so the caller must mask it before comparing.
        return Registers{0, static_cast<std::uint16_t>(0x0100 | entry.deviceType), 0, 0, false};
    }

    Registers ioctlIsRemovable(std::uint8_t driveNumber) override
    {
        ++removableQueries[driveNumber - 1u];
        const FakeDrive* drive = find(driveNumber - 1u);
        return drive == nullptr ? failure(errorInvalidDrive) : drive->removableAnswer;
    }

    Registers getExtendedFreeSpace(const char* rootPath, FreeSpaceReply& reply, std::uint16_t replyLength) override
    {
        const unsigned index = static_cast<unsigned>(rootPath[0] - 'A');
        ++extendedQueries[index];
        EXPECT_STREQ(rootPath + 1, ":\\");
        EXPECT_EQ(replyLength, FreeSpaceReply::extendedSize);
        // The size and version fields are input to this call and must be filled in beforehand.
        EXPECT_EQ(getWord(reply.bytes + FreeSpaceReply::structureSize), FreeSpaceReply::extendedSize);
        EXPECT_EQ(getWord(reply.bytes + FreeSpaceReply::version), 0);
        const FakeDrive* drive = find(index);
        if (drive == nullptr || drive->extended == Extended::fails) {
            return failure(errorInvalidFunction);
        }
        if (drive->extended == Extended::unknown) {
            // No carry although nothing was written: the caller cannot take a clear carry as
            // success and has to notice the untouched reply, then fall back to 36h.
            return Registers{0x7300, 0, 0, 0, false};
        }
        putDword(reply.bytes + FreeSpaceReply::sectorsPerCluster, drive->sectorsPerCluster);
        putDword(reply.bytes + FreeSpaceReply::bytesPerSector, drive->bytesPerSector);
        putDword(reply.bytes + FreeSpaceReply::availableClusters, drive->availableClusters);
        putDword(reply.bytes + FreeSpaceReply::totalClusters, drive->totalClusters);
        if (drive->exactBytes && replyLength >= FreeSpaceReply::extendedSize) {
            // Tells the caller that the two byte counts are filled in; without exactBytes the
            // field keeps what the caller put there.
            putDword(reply.bytes + FreeSpaceReply::bytesGiven, 1);
            for (const auto& [at, value] : {std::pair{FreeSpaceReply::totalBytes, drive->exactBytes->first},
                                            std::pair{FreeSpaceReply::availableBytes, drive->exactBytes->second}}) {
                // Each count is stored as two double words, low half first: 2^62 gives 0 here and
                // 0x40000000 four bytes on.
                putDword(reply.bytes + at, static_cast<std::uint32_t>(value));
                putDword(reply.bytes + at + 4, static_cast<std::uint32_t>(value >> 32));
            }
        }
        return Registers{};
    }

    Registers getDiskFreeSpace(std::uint8_t driveNumber) override
    {
        ++diskFreeQueries[driveNumber - 1u];
        const FakeDrive* drive = find(driveNumber - 1u);
        // 36h reports a missing drive by a value in the first register, with the carry clear, so
        // failure() would be the wrong form here.
        return drive == nullptr ? Registers{invalidDriveAnswer, 0, 0, 0, false} : drive->diskFree;
    }

    std::string surveyFailure() const override { return {}; }

    NotReady whyNotReady(std::uint8_t driveNumber) override
    {
        const FakeDrive* drive = find(driveNumber - 1u);
        // Gives the scripted reason even when the drive's free space query succeeds, so a test can
        // see whether the survey asks at the right time.
        return drive == nullptr ? NotReady::noAnswer : drive->notReady;
    }

    // Not const, because operator[] adds a zero count for an index that was never asked.
    int allocationQueries(unsigned index) { return extendedQueries[index] + diskFreeQueries[index]; }

private:
    // The pointer leads into the map and holds as long as the entry is not erased; null stands for
    // no drive.
    const FakeDrive* find(unsigned index) const
    {
        const auto found = drives.find(index);
        return found == drives.end() ? nullptr : &found->second;
    }

    static Registers failure(std::uint16_t code) { return Registers{code, 0, 0, 0, true}; }

    // text as raw bytes, cut to size; the rest of the field keeps what it held.
    static void putRaw(unsigned char* at, std::size_t size, const std::string& text)
    {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a raw field, as DOS fills it
        std::memcpy(at, text.data(), std::min(size, text.size()));
    }

    // A name that fills all 128 bytes arrives without a terminator.
    static void writeName(RedirectionName& name, const std::string& text)
    {
        // Cleared first, so a shorter name is followed by zeros. The parameter is a reference to
        // the array, so sizeof gives its full size; as a pointer it would give the size of a
        // pointer.
        std::memset(name, 0, sizeof name);
        std::memcpy(name, text.data(), std::min(sizeof name, text.size()));
    }

    // Belongs to the caller; null until setDiskTransferAddress is called.
    FindBuffer* transferArea_ = nullptr;
};

} // namespace kestra::testing
