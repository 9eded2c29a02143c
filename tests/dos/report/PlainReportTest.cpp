/*
 * Runs the text report over fake surveys and compares its output with golden files, then checks
 * when a screen is opened and how far it is touched. The helper plainReport writes into memory and
 * returns the text, and the tests for the screen use its result as the reference. A recording
 * screen stands in for the terminal and counts the calls made to it.
 */
#include "FakeDrives.h"
#include "GoldenCases.h"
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

std::string plainReport(const GoldenCase& golden, TextScreen* screen = nullptr)
{
    FakeSurvey fake(golden.drives, golden.options);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* output = open_memstream(&buffer, &size);
    fillReport(fake.survey, fake.math, screen, output);
    // Closing the stream flushes it and settles buffer and size, so it must come before they are
    // read. The buffer then belongs to the caller, who frees it.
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

TEST_P(GoldenReport, MatchesTheReviewedReport)
{
    const GoldenCase& golden = GetParam();
    const std::string report = plainReport(golden);
    expectGolden(goldenPath(golden.name), report);
    // A skip inside expectGolden returns from that function alone, so the test has to stop here
    // itself.
    if (IsSkipped()) {
        return;
    }
    // Text only output may hold no escape character, the start of a terminal's colour sequences.
    EXPECT_EQ(report.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FakeDrives, GoldenReport, ::testing::ValuesIn(goldenCases),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(PlainReport, WithTextOnlyLeavesTheScreenAlone)
{
    RecordingScreen screen(25, 80, 3);
    const std::string report = plainReport(goldenCases[0], &screen);
    EXPECT_EQ(report, plainReport(goldenCases[0]));
    // The count is read before anything else could add to it; textOf below doesn't count as a
    // call.
    EXPECT_EQ(screen.calls(), 2); // the two colours read at the start
    EXPECT_EQ(screen.textOf(3), "");
}

// The opener the program's entry hands in, counting its calls.
int screensOpened = 0;
// The count is kept outside because the opener takes no arguments; a test that reads it sets it to
// 0 first.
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
    // This ends the capture. The expected text is composed in memory, so it can't slip into the
    // captured output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), plainReport(goldenCases[0]));
    EXPECT_EQ(screensOpened, 0);

    // The last 0 turns text only off, the one difference from the options above that asks for
    // colour.
    FakeSurvey colour(goldenCases[0].drives, {0, 0, 0, 0});
    std::unique_ptr<TextScreen> screen = openReportScreen(colour.survey, openRecordingScreen);
    fillReport(colour.survey, colour.math, screen.get(), stdout);
    EXPECT_EQ(screensOpened, 1);
    EXPECT_EQ(colour.survey.colourOutput, 1);
}

TEST(PlainReport, IsWhatColourFallsBackToWithoutAScreen)
{
    // Works on a copy, as the shared cases are constant; no screen is passed, so the report gets a
    // null one.
    GoldenCase colour = goldenCases[1];
    colour.options.textOnlyOption = 0;
    EXPECT_EQ(plainReport(colour), plainReport(goldenCases[1]));
}

} // namespace
} // namespace kestra::testing
