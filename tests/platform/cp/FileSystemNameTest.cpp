/*
 * Checks how a mount's type string is shortened to the name shown in a drive line, first as a
 * plain function over a table of strings, then through a whole survey. The second test scripts a
 * drive model, hands it to the control program, lets the survey walk the drives and formats the
 * valid records into lines, so that a name too wide for its field would show as a label column
 * that has moved.
 */
#include "platform/cp/FileSystemName.h"
#include "platform/cp/LinuxControlProgram.h"

#include "report/ReportLayout.h"
#include "survey/WindowedSurvey.h"
#include "tests/support/EmptyTable.h"
#include "tests/support/FakeDriveModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kestra {
namespace {

TEST(FileSystemName, FuseBySubtypeAndEveryNameWithinTheField)
{
    struct Case {
        const char* type;
        const char* shown;
    };
    // A subtype takes over only if something follows the dot: "fuse.sshfs" gives "sshfs", while
    // "fuse." stays whole. The cut to nine bytes comes after the prefix is dropped, so
    // "gvfsd-fuse" loses just its last letter.
    const Case cases[] = {
        {"ext4", "ext4"},
        {"fuse.sshfs", "sshfs"},
        {"fuse.rclone", "rclone"},
        {"fuse.mergerfs", "mergerfs"},
        {"fuse.gvfsd-fuse", "gvfsd-fus"},
        {"fuseblk.ntfs", "ntfs"},
        {"fuseblk", "fuseblk"},
        {"fuse", "fuse"},
        {"fuse.", "fuse."},
        {"zonefs123456", "zonefs123"},
        {"abcdefgh\xC3\xA9x", "abcdefgh"}, // the 9th byte opens a two-byte character
        {"", ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(fileSystemName(each.type), each.shown) << each.type;
        EXPECT_LE(fileSystemName(each.type).size(), fsNameFieldWidth);
    }
}

// The attach query names the drive's file system so; the tooltip lookup keeps the full type.
TEST(FileSystemName, TheLabelColumnStartsInOnePlaceOnAFuseLine)
{
    // The drives are scripted before the move, since the test keeps no pointer to the model
    // afterwards.
    auto model = std::make_unique<testing::FakeDriveModel>();
    model->drives[2] = testing::localDrive("ext4", "ROOT", 0x12345678);
    model->drives[3] = testing::remoteDrive("backup@nas:/srv/share", "fuse.gvfsd-fuse");
    model->drives[4] = testing::remoteDrive("gdrive:", "fuse.rclone");
    LinuxControlProgram system(std::move(model));

    auto table = testing::makeEmptyTable();
    // In printf terms %-9s pads a short name but does not cut a long one, so a tenth byte would
    // push the label to the right.
    const char driveLineFormat[] = "\n  %c: %s  %s  %-9s %s";
    const std::string filler(79, ' ');
    WindowedSurvey survey(*table);
    survey.surveyDrives(system);
    std::vector<std::string> lines;
    for (const DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
        if (each->valid != 0) {
            char line[lineBufferSize] = {};
            composeDriveLine(line, driveLineFormat, each->letter, "", "", each->fsName, each->labelLine,
                             filler.c_str());
            lines.emplace_back(line + 1);
        }
    }
    ASSERT_EQ(lines.size(), 3u);
    const std::size_t labelColumn = lines[0].find("ROOT");
    EXPECT_EQ(lines[1].find("backup@nas"), labelColumn) << lines[1];
    EXPECT_EQ(lines[2].find("gdrive:"), labelColumn) << lines[2];
    EXPECT_NE(lines[2].find("rclone "), std::string::npos) << lines[2];
    EXPECT_EQ(system.fileSystemType('D'), "fuse.gvfsd-fuse");
    EXPECT_EQ(system.fileSystemType('E'), "fuse.rclone");
    EXPECT_EQ(system.fileSystemType('F'), "");
    EXPECT_EQ(system.fileSystemType('?'), "");
}

} // namespace
} // namespace kestra
