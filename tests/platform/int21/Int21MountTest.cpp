/*
 * Runs the DOS services and the DOS survey on a real ext4 volume that the fixture loop-mounts for
 * each test. The first test finds the volume's drive number by its serial and then puts the other
 * calls to that number, comparing sizes with statvfs. The second goes through surveyDrives and
 * looks for the finished label line. Where the volume cannot be mounted, the tests are skipped.
 */
#include "platform/int21/Int21Services.h"

#include "app/StoredTables.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <sys/statvfs.h>

namespace kestra {
namespace {

// Answers a critical error with ignore, whatever the drive or error passed in.
std::uint8_t ignoreAll(std::uint16_t, std::uint16_t)
{
    return criticalErrorIgnore;
}

// A labelled ext4 volume, loop-mounted in a mount namespace of this process's own.
class RealVolume : public ::testing::Test {
protected:
    // mount returns the reason for a failure, or an empty string on success. A skip in SetUp keeps
    // the test body from running. The label has exactly 11 characters, and the first eight hex
    // digits of the UUID are what the tests expect as the serial.
    void SetUp() override
    {
        const std::string why = volume_.mount(
            testing::ext4Volume("LONGLABEL11", "1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d"), std::uint64_t{16} << 20);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    testing::LoopVolume volume_;
};

TEST_F(RealVolume, AnswersAsADosDriveWithItsLabelAndSerial)
{
    std::unique_ptr<DosServices> dos = makeDosServices();
    dos->startSurvey();
    dos->setInterruptVector(criticalErrorInterrupt, ignoreAll);

    std::uint8_t found = 0;
    MediaIdReply reply{};
    // The letter depends on what else the machine has mounted, so the numbers for C: to Z: are
    // tried until the serial matches.
    for (std::uint8_t number = 3; number <= 26 && found == 0; ++number) {
        reply = MediaIdReply{};
        if (!dos->ioctlGetMediaId(number, fat32MediaCategory, reply).carry
            && getDword(reply.bytes + MediaIdReply::serialNumber) == 0x1A2B3C4D) {
            found = number;
        }
    }
    ASSERT_NE(found, 0) << "the volume got no drive letter";
    // The fields have a fixed width and no closing NUL, so they are read by size.
    const auto field = [&](std::size_t at, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(reply.bytes + at), size);
    };
    EXPECT_EQ(field(MediaIdReply::volumeLabel, MediaIdReply::labelSize), "LONGLABEL11");
    EXPECT_EQ(field(MediaIdReply::fileSystemType, MediaIdReply::typeSize), "ext4    ");

    const Registers remote = dos->ioctlIsRemote(found);
    EXPECT_FALSE(remote.carry);
    EXPECT_EQ(remote.dx & remoteDeviceBit, 0);

    FindBuffer area{};
    dos->setDiskTransferAddress(area);
    // Number 3 gives 'A' + 3 - 1 = 'C', and so C:\*.*.
    const std::string pattern = std::string(1, static_cast<char>('A' + found - 1)) + ":\\*.*";
    ASSERT_FALSE(dos->findFirst(pattern.c_str(), volumeLabelAttribute).carry);
    EXPECT_STREQ(reinterpret_cast<const char*>(area.bytes + FindBuffer::name), "LONGLABE.L11");

    EXPECT_FALSE(dos->ioctlIsRemovable(found).carry);

    struct statvfs figures {};
    ASSERT_EQ(statvfs(volume_.mountPoint().c_str(), &figures), 0);
    FreeSpaceReply space{};
    const std::string root = pattern.substr(0, 3);
    ASSERT_FALSE(dos->getExtendedFreeSpace(root.c_str(), space, FreeSpaceReply::size).carry);
    const std::uint64_t unit = std::uint64_t{getDword(space.bytes + FreeSpaceReply::sectorsPerCluster)}
        * getDword(space.bytes + FreeSpaceReply::bytesPerSector);
    // The cluster may differ from the file system's block, so byte totals are compared and not
    // counts.
    EXPECT_EQ(unit * getDword(space.bytes + FreeSpaceReply::totalClusters),
              std::uint64_t{figures.f_blocks} * figures.f_frsize);
}

TEST_F(RealVolume, ProbeShowsItsLabelLine)
{
    std::unique_ptr<DosServices> dos = makeDosServices();
    MessageTable table(textEditionStoredTable);
    DosSurvey survey(table);
    surveyDrives(survey, *dos);

    const DriveRecord* volume = nullptr;
    for (const DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
        // The label fills its 11 places, so a single blank separates it from the serial.
        if (std::strcmp(record->labelLine, "LONGLABEL11 Ser.# 1A2B:3C4D") == 0) {
            volume = record;
        }
    }
    ASSERT_NE(volume, nullptr) << "no drive shows the volume's label line";
    EXPECT_EQ(volume->attachType, 'L');
    EXPECT_STREQ(volume->fsName, "ext4    ");
    EXPECT_EQ(volume->valid, 1u);
    EXPECT_EQ(volume->removable, 0);
    EXPECT_EQ(volume->isCD, 0u);
}

} // namespace
} // namespace kestra
