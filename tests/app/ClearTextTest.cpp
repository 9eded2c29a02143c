/*
 * Reads each built file whole and fails if the decoded wording of a message stands in it as plain
 * text. Every edition's table is checked against every file, whichever program uses it. A target
 * the build leaves out, or one that is not there yet, is skipped, while an empty file fails.
 */
#include "EditionTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace kestra {
namespace {

struct BuiltFile {
    const char* name;
    const char* path; // empty when the build defines no such target
};

const BuiltFile builtFiles[] = {
    {"app_library", KESTRA_APP_ARCHIVE},
    {"kestra", KESTRA_WINDOWED_PROGRAM},
    {"kestdos", KESTRA_TEXT_PROGRAM},
};

// Texts too plain to betray anything (blanks, dashes) are left out, and so are single words
// ("bytes", "REMOTE"): the debug information names fields and constants just so.
bool worthSearching(const std::string& text)
{
    // "- - -" is long enough and has a blank, but only two different characters, so it is left
    // out.
    return text.size() >= 5 && std::set<char>(text.begin(), text.end()).size() >= 3
        && text.find(' ') != std::string::npos;
}

void PrintTo(const BuiltFile& file, std::ostream* out)
{
    *out << file.name;
}

class ClearText : public ::testing::TestWithParam<BuiltFile> {};

TEST_P(ClearText, BuiltFileHoldsNoWordingInClear)
{
    const std::string path = GetParam().path;
    if (path.empty() || !std::filesystem::exists(path)) {
        GTEST_SKIP() << GetParam().name << " is not built";
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string content = bytes.str();
    ASSERT_FALSE(content.empty());

    for (const testing::Edition& edition : testing::editions()) {
        const auto table = testing::decodedTable(edition);
        for (std::uint32_t number = 1; number <= messageCount; ++number) {
            std::string text = table->entry(number);
            // Without the leading line feed, the wording is also found where another character
            // precedes it.
            if (!text.empty() && text.front() == '\n') {
                text.erase(0, 1);
            }
            if (worthSearching(text)) {
                EXPECT_EQ(content.find(text), std::string::npos)
                    << edition.name << " entry " << number << " stands in clear in " << path;
            }
        }
    }
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Binaries, ClearText, ::testing::ValuesIn(builtFiles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace kestra
