/*
 * Runs the option parser over a table of command lines and compares its result, the fields it sets
 * and what it prints. Each case starts from fresh fields and a newly decoded table of its edition,
 * since the usage text comes from there. A result of 1 goes with the usage text printed once, a
 * result of 0 with no output. The last test holds the usage printer itself to the same pieces and
 * to its return value.
 */
#include "app/Options.h"
#include "EditionTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

struct OptionCase {
    const char* name;
    bool textEdition;
    std::vector<std::string> arguments; // after the program's name
    std::uint32_t result;
    char unit;
    char includeAll;
    char sameList;
    std::uint16_t textOnly;
};

// Only the character after the slash is looked at, so "/Kilo" is /K and the 100000 bytes after
// "/m" do not matter. An argument that starts with anything else is passed over, even "\xFF/K"
// with its slash in second place. Fields set before a bad option keep their values.
const OptionCase optionCases[] = {
    {"no arguments", false, {}, 0, 0, 0, 0, 0},
    {"/K", false, {"/K"}, 0, 'K', 0, 0, 0},
    {"lower case", false, {"/k"}, 0, 'K', 0, 0, 0},
    {"rest of the argument ignored", false, {"/Kilo"}, 0, 'K', 0, 0, 0},
    {"no slash is skipped", false, {"K", "A"}, 0, 0, 0, 0, 0},
    {"later unit wins", false, {"/K", "/M"}, 0, 'M', 0, 0, 0},
    {"later unit wins again", false, {"/M", "/K"}, 0, 'K', 0, 0, 0},
    {"/A sets the single list too", false, {"/a"}, 0, 0, 'A', 'S', 0},
    {"/S alone", false, {"/s"}, 0, 0, 0, 'S', 0},
    {"/S after /A changes nothing", false, {"/A", "/S"}, 0, 0, 'A', 'S', 0},
    {"bad option stops reading", false, {"/X", "/K"}, 1, 0, 0, 0, 0},
    {"options before a bad one stay", false, {"/K", "/X"}, 1, 'K', 0, 0, 0},
    {"lone slash", false, {"/"}, 1, 0, 0, 0, 0},
    {"question mark", false, {"/?"}, 1, 0, 0, 0, 0},
    {"help letter", false, {"/H"}, 1, 0, 0, 0, 0},
    {"several bad options", false, {"/X", "/Y", "/?"}, 1, 0, 0, 0, 0},
    {"/T is bad in the window", false, {"/T"}, 1, 0, 0, 0, 0},
    {"empty argument", false, {"", "/M"}, 0, 'M', 0, 0, 0},
    {"non-ASCII after the slash", false, {"/\xC3\xA9"}, 1, 0, 0, 0, 0},
    {"non-ASCII first", false, {"\xFF/K", "\x80"}, 0, 0, 0, 0, 0},
    {"very long argument", false, {"/m" + std::string(100000, '\xFE')}, 0, 'M', 0, 0, 0},
    {"text edition /T", true, {"/T"}, 0, 0, 0, 0, 1},
    {"text edition /t", true, {"/t"}, 0, 0, 0, 0, 1},
    {"text edition /Text", true, {"/Text", "/K"}, 0, 'K', 0, 0, 1},
    {"text edition T without slash", true, {"T"}, 0, 0, 0, 0, 0},
    {"text edition bad option anywhere", true, {"/K", "/X", "/T"}, 1, 'K', 0, 0, 0},
    {"text edition lone slash", true, {"/", "/T"}, 1, 0, 0, 0, 0},
};

TEST(ParseOptions, ReadsTheOptionTable)
{
    for (const OptionCase& testCase : optionCases) {
        SCOPED_TRACE(testCase.name);
        // Index 1 is the text edition and index 0 the windowed one, so a change to the order in
        // editions() has to be followed here.
        const testing::Edition& edition = testing::editions()[testCase.textEdition ? 1 : 0];
        const auto table = testing::decodedTable(edition);
        std::vector<const char*> arguments{"kestra"};
        for (const std::string& argument : testCase.arguments) {
            // The pointers stay valid because the strings belong to optionCases, which outlives
            // the call.
            arguments.push_back(argument.c_str());
        }
        OptionFields options;
        ::testing::internal::CaptureStdout();
        const std::uint32_t result = parseOptions(options, static_cast<int>(arguments.size()), arguments.data(), *table,
                                                  testCase.textEdition);
        const std::string printed = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(result, testCase.result);
        EXPECT_EQ(options.unitOption, testCase.unit);
        EXPECT_EQ(options.includeAllOption, testCase.includeAll);
        EXPECT_EQ(options.sameListOption, testCase.sameList);
        EXPECT_EQ(options.textOnlyOption, testCase.textOnly);
        // A bad option prints the usage exactly once, and nothing is printed otherwise.
        EXPECT_EQ(printed, result == 1 ? testing::usageText(*table) : std::string());
    }
}

TEST(ParseOptions, NoArgumentVector)
{
    const auto table = testing::decodedTable(testing::editions()[0]);
    OptionFields options;
    EXPECT_EQ(parseOptions(options, 0, nullptr, *table, false), 0u);
    // The null vector outranks the count: a count of 3 must not lead to a read through it.
    EXPECT_EQ(parseOptions(options, 3, nullptr, *table, false), 0u);
}

TEST(PrintUsage, WritesTheSixteenPiecesBackToBack)
{
    const auto table = testing::decodedTable(testing::editions()[0]);
    ::testing::internal::CaptureStdout();
    const int result = printUsage(*table);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, testing::usageText(*table));
    // The return value is the length of the last piece, entry 312, not of the whole usage text.
    EXPECT_EQ(result, static_cast<int>(std::string(table->entry(312)).size()));
}

} // namespace
} // namespace kestra
