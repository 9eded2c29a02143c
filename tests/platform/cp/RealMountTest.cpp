#include "platform/cp/HostControlProgram.h"

#include "SurveyFixture.h"
#include "survey/WindowedSurvey.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestra {
namespace {

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::uint64_t unitBytes(const DriveRecord& record)
{
    return std::uint64_t{record.sectorsPerUnit} * record.bytesPerSector;
}

// The windowed probe on this machine's own calls, with an ext4 volume loop-mounted in a
// mount namespace of the test's own.
TEST(RealMounts, ProbeSeesALoopMountedVolume)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "a private mount namespace needs root";
    }
    if (unshare(CLONE_NEWNS) != 0) {
        GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
    }
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);

    char directory[] = "/tmp/kestra-cp-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string image = std::string(directory) + "/volume.img";
    const std::string mountPoint = std::string(directory) + "/mnt";
    ASSERT_TRUE(run("mkdir " + mountPoint));
    if (!run("truncate -s 16M " + image + " && mkfs.ext4 -q -F -L KESTRACP -U 1a2b3c4d-0000-4000-8000-000000000001 "
             + image)) {
        GTEST_SKIP() << "mkfs.ext4 is not available";
    }
    if (!run("mount -o loop " + image + " " + mountPoint)) {
        run("rm -r " + std::string(directory));
        GTEST_SKIP() << "no loop device to mount the image on";
    }

    auto table = testing::makeEmptyTable();
    std::strcpy(table->entry(46), "CDFS");
    WindowedSurvey survey(*table);
    std::unique_ptr<ControlProgram> system = makeControlProgram();
    survey.surveyDrives(*system);

    const DriveRecord* found = nullptr;
    int records = 0;
    for (const DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next, ++records) {
        if (std::strncmp(each->labelLine, "KESTRACP", 8) == 0) {
            found = each;
        }
    }
    EXPECT_EQ(records, 24);
    struct statvfs figures {};
    ASSERT_EQ(statvfs(mountPoint.c_str(), &figures), 0);
    run("umount " + mountPoint);
    run("rm -r " + std::string(directory));

    ASSERT_NE(found, nullptr) << "no drive letter shows the mounted volume";
    EXPECT_STREQ(found->labelLine, "KESTRACP     Ser.# 1A2B:3C4D");
    EXPECT_STREQ(found->fsName, "ext4");
    EXPECT_EQ(found->attachType, 'L');
    EXPECT_EQ(found->valid, 1u);
    EXPECT_EQ(found->isCD, 0u);
    EXPECT_EQ(found->unitsTotal * unitBytes(*found), std::uint64_t{figures.f_blocks} * figures.f_frsize);
    EXPECT_EQ(found->unitsAvailable * unitBytes(*found), std::uint64_t{figures.f_bavail} * figures.f_frsize);
}

} // namespace
} // namespace kestra
