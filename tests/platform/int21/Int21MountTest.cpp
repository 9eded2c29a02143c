#include "platform/int21/Int21Services.h"

#include "app/StoredTables.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestra {
namespace {

std::uint8_t ignoreAll(std::uint16_t, std::uint16_t)
{
    return criticalErrorIgnore;
}

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A labelled ext4 volume, loop-mounted in a mount namespace of this process's own.
class LoopVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "a private mount namespace needs root";
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
        }
        char pattern[] = "/tmp/kestra-int21-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        const std::string image = directory_ + "/volume.img";
        mountPoint_ = directory_ + "/mnt";
        ASSERT_TRUE(run("mkdir " + mountPoint_));
        ASSERT_TRUE(run("truncate -s 16M " + image));
        ASSERT_TRUE(run("mkfs.ext4 -q -F -L LONGLABEL11 -U 1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d " + image));
        if (!run("mount -o loop " + image + " " + mountPoint_)) {
            GTEST_SKIP() << "no loop mount of ext4 here";
        }
        mounted_ = true;
    }

    void TearDown() override
    {
        if (mounted_) {
            umount2(mountPoint_.c_str(), MNT_DETACH);
        }
        if (!directory_.empty()) {
            run("rm -rf " + directory_);
        }
    }

    std::string directory_;
    std::string mountPoint_;
    bool mounted_ = false;
};

TEST_F(LoopVolume, AnswersAsADosDriveWithItsLabelAndSerial)
{
    std::unique_ptr<DosServices> dos = makeDosServices();
    dos->setInterruptVector(criticalErrorInterrupt, ignoreAll);

    std::uint8_t found = 0;
    MediaIdReply reply{};
    for (std::uint8_t number = 3; number <= 26 && found == 0; ++number) {
        reply = MediaIdReply{};
        if (!dos->ioctlGetMediaId(number, fat32MediaCategory, reply).carry
            && getDword(reply.bytes + MediaIdReply::serialNumber) == 0x1A2B3C4D) {
            found = number;
        }
    }
    ASSERT_NE(found, 0) << "the volume got no drive letter";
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
    const std::string pattern = std::string(1, static_cast<char>('A' + found - 1)) + ":\\*.*";
    ASSERT_FALSE(dos->findFirst(pattern.c_str(), volumeLabelAttribute).carry);
    EXPECT_STREQ(reinterpret_cast<const char*>(area.bytes + FindBuffer::name), "LONGLABE.L11");

    EXPECT_FALSE(dos->ioctlIsRemovable(found).carry);

    struct statvfs figures {};
    ASSERT_EQ(statvfs(mountPoint_.c_str(), &figures), 0);
    FreeSpaceReply space{};
    const std::string root = pattern.substr(0, 3);
    ASSERT_FALSE(dos->getExtendedFreeSpace(root.c_str(), space, FreeSpaceReply::size).carry);
    const std::uint64_t unit = std::uint64_t{getDword(space.bytes + FreeSpaceReply::sectorsPerCluster)}
        * getDword(space.bytes + FreeSpaceReply::bytesPerSector);
    EXPECT_EQ(unit * getDword(space.bytes + FreeSpaceReply::totalClusters),
              std::uint64_t{figures.f_blocks} * figures.f_frsize);
}

TEST_F(LoopVolume, ProbeShowsItsLabelLine)
{
    std::unique_ptr<DosServices> dos = makeDosServices();
    MessageTable table(textEditionStoredTable);
    DosSurvey survey(table);
    surveyDrives(survey, *dos);

    const DriveRecord* volume = nullptr;
    for (const DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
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
