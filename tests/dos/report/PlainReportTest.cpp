#include "FakeDrives.h"
#include "RecordingScreen.h"

#include "dos/TextReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace kestra::testing {
namespace {

// Drives as the probe leaves them; figures in units of 8 sectors of 512 bytes unless said.
const FakeDrive rootDrive{'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 8, 512, 1'000'000, 250'000};
const FakeDrive homeDrive{'D', 'L', "XFS", "HOME        Ser.# 0000:0042", 8, 512, 500'000, 400'000};
const FakeDrive stickDrive{'E', 'L', "VFAT", "STICK       Ser.# 9C1E:77F0", 8, 512, 300'000, 290'000, 1};
const FakeDrive discDrive{'E', 'L', "CDFS", "DISC2026    Ser.# 0000:0000", 1, 2048, 300'000, 0, 1, 1};
const FakeDrive mediaDrive{'F', 'R', "NETWORK", "//nas/media", 8, 512, 2'000'000, 1'500'000};
const FakeDrive backupDrive{'G', 'R', "NETWORK", "backup@vault:/srv/backup", 8, 512, 800'000, 100'000};
const FakeDrive bigRoot{'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 8, 512, 120'000'000, 30'000'000};

struct GoldenCase {
    const char* name;
    std::vector<FakeDrive> drives;
    FakeOptions options;
};

const GoldenCase goldenCases[] = {
    {"single_list", {rootDrive, homeDrive}, {}},
    {"separate_lists", {bigRoot, homeDrive, stickDrive, mediaDrive, backupDrive}, {}},
    {"include_all_cd", {rootDrive, discDrive, mediaDrive}, {0, 'A', 'S'}},
    // 3 333 333 333 units of 3 bytes: 9 999 999 999 bytes, the largest grand total in bytes.
    {"unit_bytes", {{'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 3, 1, 3'333'333'333u, 999}}, {}},
    {"unit_thousands",
     {rootDrive, homeDrive, {'H', 'L', "TMPFS", "            Ser.# 0000:0000", 1, 1, 999, 999}},
     {'K'}},
    // 4 000 000 000 units of 4 KB: 16 384 000 000 000 bytes, past what thousands show.
    {"unit_millions",
     {{'C', 'L', "BTRFS", "POOL        Ser.# 5E5E:0001", 8, 512, 4'000'000'000u, 1'000'000'000u},
      {'D', 'L', "EXT4", "HOME        Ser.# 0000:0042", 8, 512, 1'000'000, 250'000}},
     {}},
    {"both_marks",
     {{'C', 'L', "EXT4", "SMALL       Ser.# 0001:0001", 8, 512, 100'000, 50'000},
      {'D', 'L', "EXT4", "LARGE       Ser.# 0002:0002", 8, 512, 900'000, 800'000},
      mediaDrive},
     {}},
    {"long_line", {rootDrive, {'F', 'R', "NETWORK", "//fileserver.example.org/engineering/ar", 8, 512, 1'000, 10}}, {}},
    {"no_valid_drive", {}, {}},
    // G: answers no allocation units: listed with the remote drives, in no total.
    {"remote_not_counted", {rootDrive, mediaDrive, {'G', 'R', "NETWORK", "//printer/spool", 0, 0, 0, 0}}, {}},
};

void PrintTo(const GoldenCase& golden, std::ostream* stream)
{
    *stream << golden.name;
}

std::string plainReport(const GoldenCase& golden, TextScreen* screen = nullptr)
{
    FakeSurvey fake(golden.drives, golden.options);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* output = open_memstream(&buffer, &size);
    fillReport(fake.survey, fake.math, screen, output);
    std::fclose(output);
    std::string report(buffer, size);
    std::free(buffer);
    return report;
}

std::string goldenPath(const char* name)
{
    return std::string(KESTRA_GOLDEN_DIR) + "/" + name + ".txt";
}

class GoldenReport : public ::testing::TestWithParam<GoldenCase> {};

// KESTRA_UPDATE_GOLDEN=1 writes the reports as they come out, to be reviewed before committing;
// such a run compares nothing, so it skips rather than pass.
TEST_P(GoldenReport, MatchesTheReviewedReport)
{
    const GoldenCase& golden = GetParam();
    const std::string report = plainReport(golden);
    if (std::getenv("KESTRA_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(goldenPath(golden.name), std::ios::binary) << report;
        GTEST_SKIP() << "updated " << goldenPath(golden.name);
    }
    std::ifstream file(goldenPath(golden.name), std::ios::binary);
    ASSERT_TRUE(file) << goldenPath(golden.name);
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(report, expected.str());
    EXPECT_EQ(report.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FakeDrives, GoldenReport, ::testing::ValuesIn(goldenCases),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(PlainReport, WithTextOnlyLeavesTheScreenAlone)
{
    RecordingScreen screen(25, 80, 3);
    const std::string report = plainReport(goldenCases[0], &screen);
    EXPECT_EQ(report, plainReport(goldenCases[0]));
    EXPECT_EQ(screen.calls(), 2); // the two colours read at the start
    EXPECT_EQ(screen.textOf(3), "");
}

// The opener the program's entry hands in, counting its calls.
int screensOpened = 0;
std::unique_ptr<TextScreen> openRecordingScreen()
{
    ++screensOpened;
    return std::make_unique<RecordingScreen>(25, 80, 1);
}

TEST(PlainReport, TheScreenIsOpenedOnlyForTheColourReport)
{
    screensOpened = 0;
    FakeSurvey plain(goldenCases[0].drives, goldenCases[0].options);
    ::testing::internal::CaptureStdout();
    std::unique_ptr<TextScreen> none = openReportScreen(plain.survey, openRecordingScreen);
    fillReport(plain.survey, plain.math, none.get(), stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), plainReport(goldenCases[0]));
    EXPECT_EQ(screensOpened, 0);

    FakeSurvey colour(goldenCases[0].drives, {0, 0, 0, 0});
    std::unique_ptr<TextScreen> screen = openReportScreen(colour.survey, openRecordingScreen);
    fillReport(colour.survey, colour.math, screen.get(), stdout);
    EXPECT_EQ(screensOpened, 1);
    EXPECT_EQ(colour.survey.colourOutput, 1);
}

TEST(PlainReport, IsWhatColourFallsBackToWithoutAScreen)
{
    GoldenCase colour = goldenCases[1];
    colour.options.textOnlyOption = 0;
    EXPECT_EQ(plainReport(colour), plainReport(goldenCases[1]));
}

} // namespace
} // namespace kestra::testing
