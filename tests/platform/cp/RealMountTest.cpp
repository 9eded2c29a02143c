#include "platform/cp/LinuxControlProgram.h"

#include "survey/WindowedSurvey.h"
#include "tests/support/EmptyTable.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstring>
#include <string>

namespace kestra {
namespace {

constexpr std::uint64_t imageBytes = 16 << 20;

std::uint64_t unitBytes(const DriveRecord& record)
{
    return std::uint64_t{record.sectorsPerUnit} * record.bytesPerSector;
}

// The record whose label line begins with label, after one survey of this machine's drives.
struct SurveyedVolume {
    int records = 0;
    const DriveRecord* found = nullptr;
};

SurveyedVolume surveyFor(WindowedSurvey& survey, const std::string& label)
{
    std::unique_ptr<ControlProgram> system = makeControlProgram();
    survey.surveyDrives(*system);
    SurveyedVolume surveyed;
    for (const DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next, ++surveyed.records) {
        if (std::strncmp(each->labelLine, label.c_str(), label.size()) == 0) {
            surveyed.found = each;
        }
    }
    return surveyed;
}

// The windowed probe on this machine's own calls, with an ext4 volume loop-mounted in a
// mount namespace of the test's own.
TEST(RealMounts, ProbeSeesALoopMountedVolume)
{
    testing::LoopVolume volume;
    if (const std::string why = volume.mount(testing::ext4Volume("KESTRACP", "1a2b3c4d-0000-4000-8000-000000000001"),
                                             imageBytes);
        !why.empty()) {
        GTEST_SKIP() << why;
    }

    auto table = testing::makeEmptyTable();
    std::strcpy(table->entry(46), "CDFS");
    WindowedSurvey survey(*table);
    const SurveyedVolume surveyed = surveyFor(survey, "KESTRACP");
    EXPECT_EQ(surveyed.records, 24);
    struct statvfs figures {};
    ASSERT_EQ(statvfs(volume.mountPoint().c_str(), &figures), 0);

    ASSERT_NE(surveyed.found, nullptr) << "no drive letter shows the mounted volume";
    const DriveRecord& found = *surveyed.found;
    EXPECT_STREQ(found.labelLine, "KESTRACP     Ser.# 1A2B:3C4D");
    EXPECT_STREQ(found.fsName, "ext4");
    EXPECT_EQ(found.attachType, 'L');
    EXPECT_EQ(found.valid, 1u);
    EXPECT_EQ(found.isCD, 0u);
    EXPECT_EQ(found.unitsTotal * unitBytes(found), std::uint64_t{figures.f_blocks} * figures.f_frsize);
    EXPECT_EQ(found.unitsAvailable * unitBytes(found), std::uint64_t{figures.f_bavail} * figures.f_frsize);
}

// An ext4 label of 14 bytes in 7 characters: the host cuts it to 11 bytes without splitting
// one, and the serial stays at its column, as after any label of 5 characters.
TEST(RealMounts, NonAsciiLabelKeepsTheSerialColumn)
{
    testing::LoopVolume volume;
    if (const std::string why = volume.mount(testing::ext4Volume("ÄÖÜäöüß", "5e6f7a8b-0000-4000-8000-000000000002"),
                                             imageBytes);
        !why.empty()) {
        GTEST_SKIP() << why;
    }

    auto table = testing::makeEmptyTable();
    WindowedSurvey survey(*table);
    const SurveyedVolume surveyed = surveyFor(survey, "ÄÖÜäö");
    ASSERT_NE(surveyed.found, nullptr) << "no drive letter shows the mounted volume";
    EXPECT_STREQ(surveyed.found->labelLine, "ÄÖÜäö        Ser.# 5E6F:7A8B");
}

} // namespace
} // namespace kestra
