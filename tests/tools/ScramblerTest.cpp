/*
 * Checks how wording files become stored message tables, first by calling parseWording and
 * scrambleTable directly, then by running the build's program. Refused wordings must give an error
 * that names the file, the place and the cause. Accepted ones are stored, decoded again by
 * decodeMessageTable and compared with the expected text, so storing and decoding have to agree.
 * The program tests write a wording file to a directory of their own, run the program through a
 * shell and look at its exit status, messages and output.
 */
#include "tools/Scrambler.h"
#include "app/MessageTable.h"
#include "tools/Wording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kestra::tools {
namespace {

const std::string wordingName = "bad-table.txt";

// Stops at the first step that fails and leaves that step's message in `error`; scrambleTable is
// reached only once the whole wording has parsed.
bool scramble(const std::string& wording, StoredTable& stored, std::string& error)
{
    WordingTable table;
    return parseWording(wording, wordingName, table, error) && scrambleTable(table, stored, error);
}

struct Refusal {
    const char* name;
    std::string wording;
    // Where no valid entry number was read, as for 319 or a missing number, this is the line in
    // the file instead, ":1:".
    const char* entry;   // as the message names it
    const char* because; // a piece of the message
};

// The reserved constant case splits its literal because a b directly after \x1E would be read as
// one more hex digit.
const Refusal refusals[] = {
    {"two line feeds", "7 \"a\\n\\nb\"", "entry 7:", "two line feeds"},
    {"reserved constant",
     "7 \"a\x1E"
     "b\"",
     "entry 7:", "reserved"},
    {"control character", "7 \"a\tb\"", "entry 7:", "not printable"},
    {"non-ASCII", "7 \"caf\xC3\xA9\"", "entry 7:", "not printable"},
    {"hidden tail character", "7 \"a\\E\x01\"", "entry 7:", "hidden tail"},
    {"stored form too long", "9 \"" + std::string(255, 'a') + "\"", "entry 9:", "more than 254"},
    {"quotes make it too long",
     "9 \"" + std::string(100, 'a') +
         [] {
             // Eighty quotes after 100 letters are only 180 characters of text; the refusal shows
             // that a quote takes more than one stored character.
             std::string quotes;
             for (int i = 0; i < 80; ++i) {
                 quotes += "\\\"";
             }
             return quotes;
         }()
         + "\"",
     "entry 9:", "more than 254"},
    {"decoded text does not fit",
     "9 \"" +
         [] {
             // Forty name escapes are short to write, but a name that decodes to eight characters,
             // as in the accepted cases, makes 320 of them.
             std::string names;
             for (int i = 0; i < 40; ++i) {
                 names += "\\N";
             }
             return names;
         }()
         + "\"",
     "entry 9:", "do not fit"},
    {"name after a line feed", "3 \"\\n\\N\"", "entry 3:", "name escape"},
    {"end after a line feed", "3 \"a\\n\\Etail\"", "entry 3:", "end escape"},
    {"wrong conversion", "29 \"\\n%c %d %s %s %s\"", "entry 29:", "not a %c or %s"},
    {"missing conversion", "28 \"\\n%s\"", "entry 28:", "conversions"},
    {"conversion outside a format", "2 \"100%s\"", "entry 2:", "conversions"},
    {"percent sign alone", "2 \"100% sure\"", "entry 2:", "percent sign"},
    {"work storage", "19 \"text\"", "entry 19:", "work storage"},
    {"unknown escape", "4 \"a\\tb\"", "entry 4:", "unknown escape"},
    {"escape after the end escape", "4 \"a\\Eb\\n\"", "entry 4:", "only plain characters"},
    {"no closing quote", "4 \"abc", "entry 4:", "closing quote"},
    {"text after the quote", "4 \"abc\" x", "entry 4:", "follows the closing quote"},
    {"stated twice", "4 \"abc\"\n4 \"def\"", "entry 4:", "already stated on line 1"},
    {"number out of range", "319 \"abc\"", ":1:", "from 1 to 318"},
    {"no number", "\"abc\"", ":1:", "entry number"},
};

TEST(ScrambleTable, RefusesWhatItCannotStore)
{
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        StoredTable stored;
        std::string error;
        EXPECT_FALSE(scramble(refusal.wording, stored, error));
        EXPECT_NE(error.find(wordingName), std::string::npos) << error;
        EXPECT_NE(error.find(refusal.entry), std::string::npos) << error;
        EXPECT_NE(error.find(refusal.because), std::string::npos) << error;
    }
}

struct Accepted {
    const char* name;
    std::string wording; // entry 5
    std::string decoded;
};

// Text after \E must not appear in the decoded entry. The formats case also states entries 28 and
// 29, which are accepted only with the conversions they require.
const Accepted accepted[] = {
    {"plain", "5 \"Drive C:\"", "Drive C:"},
    {"line feeds", "5 \"\\na\\nb\\n\"", "\na\nb\n"},
    {"quotes", "5 \"say \\\"hi\\\"\"", "say \"hi\""},
    {"quote after a line feed", "5 \"\\n\\\"x\\\"\"", "\n\"x\""},
    {"name at the start", "5 \"\\N- title\"", "KESTRA  - title"},
    {"backslash", "5 \"a\\\\b\"", "a\\b"},
    {"hidden tail", "5 \"shown\\Ehidden\"", "shown"},
    {"only a hidden tail", "5 \"\\Ehidden\"", ""},
    {"blanks only", "5 \"     \"", "     "},
    {"formats", "5 \"x\"\n28 \"\\n%s %s\"\n29 \"\\n%c %s %s %-9s %s\"", "x"},
};

TEST(ScrambleTable, StoredFormsDecodeBackToTheWording)
{
    for (const Accepted& testCase : accepted) {
        SCOPED_TRACE(testCase.name);
        StoredTable stored;
        std::string error;
        // Entry 6 follows each case to show that decoding carries on correctly after it, even when
        // entry 5 is empty or has a hidden tail.
        ASSERT_TRUE(scramble(testCase.wording + "\n6 \"after it\"", stored, error)) << error;
        StoredText texts[messageCount];
        for (std::size_t index = 0; index < messageCount; ++index) {
            EXPECT_EQ(std::count(stored[index].begin(), stored[index].end(), 0), 0);
            texts[index] = StoredText{stored[index].data(), stored[index].size()};
        }
        auto table = std::make_unique<MessageTable>(texts);
        std::array<char, 1024> workArea{};
        decodeMessageTable(*table, workArea.data(), windowedName);
        EXPECT_EQ(std::string(table->entry(5)), testCase.decoded);
        EXPECT_STREQ(table->entry(6), "after it");
    }
}

// Runs the build's program on a wording file; its exit status and what it said.
int runScrambler(const std::filesystem::path& wording, const std::filesystem::path& output, std::string& said)
{
    // The quotes keep a path with blanks in one argument, and 2>&1 brings error output into the
    // pipe, which would otherwise carry only standard output.
    const std::string command = std::string(KESTRA_SCRAMBLER) + " '" + wording.string() + "' testTable '"
        + output.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[256];
    // Reads to the end before pclose(), so the program is not cut off while it still writes. The
    // text is added to `said`, which is not cleared first.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        said += buffer;
    }
    const int status = pclose(pipe);
    // A program ended by a signal has no exit status and gives -1, the same as one that could not
    // be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScrambleProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time in separate directories.
        directory_ = std::filesystem::temp_directory_path()
            / ("kestra-scramble-" + std::to_string(getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path write(const std::string& wording)
    {
        std::filesystem::path path = directory_ / "table.txt";
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the program opens it; binary mode keeps the line feeds as given.
        std::ofstream(path, std::ios::binary) << wording;
        return path;
    }

    std::filesystem::path directory_;
};

TEST_F(ScrambleProgram, FailsTheBuildNamingTheFileAndEntry)
{
    const std::filesystem::path wording = write("# comment\n12 \"ok\"\n14 \"a\\n\\nb\"\n");
    const std::filesystem::path output = directory_ / "out.cpp";
    std::string said;
    EXPECT_EQ(runScrambler(wording, output, said), 1);
    EXPECT_NE(said.find(wording.string() + ":3: entry 14:"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(ScrambleProgram, WritesTheStoredTableWithoutTheWording)
{
    const std::filesystem::path wording = write("12 \"Drive report heading\"\n");
    const std::filesystem::path output = directory_ / "out.cpp";
    std::string said;
    ASSERT_EQ(runScrambler(wording, output, said), 0) << said;
    std::ifstream file(output);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(source.find("const StoredText testTable[messageCount]"), std::string::npos);
    EXPECT_EQ(source.find("Drive report"), std::string::npos);
}

} // namespace
} // namespace kestra::tools
