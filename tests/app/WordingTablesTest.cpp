/*
 * Checks an edition's decoded message table against its wording file and against the columns its
 * report lines must keep. Googletest runs each TEST_P once for every member of
 * testing::editions(). SetUp decodes that edition's table into table_, and the tests read numbered
 * entries from it, use some as printf formats with sample figures, and look at fixed columns of
 * the result. The last test takes no parameter and compares two wording files with each other.
 */
#include "EditionTables.h"
#include "tools/Wording.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace kestra {
namespace {

using testing::Edition;

// The leading :: reaches googletest's namespace; plain testing means kestra::testing here.
class WordingTables : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override { table_ = testing::decodedTable(GetParam()); }

    std::string text(std::uint32_t number) const { return table_->entry(number); }

    // A report text as a window shows it: without its hidden first character.
    std::string shown(const std::string& composed) const
    {
        EXPECT_FALSE(composed.empty());
        EXPECT_EQ(composed.front(), '\n');
        // A function that returns a value cannot use ASSERT_, so the checks above do not stop it.
        // substr(1) throws on an empty string, hence the condition.
        return composed.empty() ? composed : composed.substr(1);
    }

    std::string compose(std::uint32_t number, const char* capacity, const char* free) const
    {
        char line[1024];
        // The entry itself is the format, so it must take two strings, capacity first and free
        // space second.
        std::snprintf(line, sizeof line, table_->entry(number), capacity, free);
        return line;
    }

    std::unique_ptr<MessageTable> table_;
};

std::string upper(std::string text)
{
    for (char& c : text) {
        // toupper accepts only values of unsigned char or EOF, so a negative char has to be
        // converted first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Both samples are 13 characters wide, the free figure padded with two blanks, so capacity fills
// columns 5 to 17 and free space columns 20 to 32.
constexpr const char* capacityField = "1,234,567,890";
constexpr const char* freeField = "  987,654,321";

TEST_P(WordingTables, EveryEntryDecodesBackToItsWording)
{
    tools::WordingTable wording;
    std::string error;
    ASSERT_TRUE(tools::readWording(testing::wordingPath(GetParam()), wording, error)) << error;
    unsigned withText = 0;
    for (std::uint32_t number = 1; number <= messageCount; ++number) {
        // Entries are numbered from 1 but stored from 0: entry 29 is entries[28].
        const std::string expected = tools::decodedText(wording.entries[number - 1], GetParam().programName);
        EXPECT_EQ(text(number), expected) << "entry " << number;
        withText += expected.empty() ? 0 : 1;
    }
    // Two empty texts compare equal, so without this count a table and a wording file that are
    // both blank would pass.
    EXPECT_GE(withText, 30u);
    EXPECT_TRUE(text(19).empty());
    EXPECT_TRUE(text(20).empty());
}

TEST_P(WordingTables, DriveLinePutsItsFieldsInTheirColumns)
{
    char line[1024];
    std::snprintf(line, sizeof line, table_->entry(29), 'C', capacityField, freeField, "ext4", "DATA");
    const std::string drive = shown(line);
    // Columns count from 0 after the dropped newline. This stops the test early because substr
    // throws when it starts past the end.
    ASSERT_GE(drive.size(), 34u);
    EXPECT_EQ(drive[2], 'C');
    EXPECT_EQ(drive.substr(5, 13), capacityField);
    EXPECT_EQ(drive.substr(20, 13), freeField);
    EXPECT_NE(drive.find("ext4"), std::string::npos);
    EXPECT_NE(drive.find("DATA"), std::string::npos);

    // This entry does not go through shown(): it has to be blanks from its first character on. The
    // size check matters because an empty text would pass the search too.
    const std::string filler = text(30);
    EXPECT_GE(filler.size(), 78u);
    EXPECT_EQ(filler.find_first_not_of(' '), std::string::npos);
}

TEST_P(WordingTables, TotalsLinesLineUpWithTheDriveLines)
{
    for (const std::uint32_t number : {28u, 31u, 32u}) {
        SCOPED_TRACE(number);
        const std::string totals = shown(compose(number, capacityField, freeField));
        EXPECT_EQ(totals.substr(5, 13), capacityField);
        EXPECT_EQ(totals.substr(20, 13), freeField);
    }
    const std::string grand = shown(compose(28, capacityField, freeField));
    // Column 46 is the furthest one read outside the text edition, which takes 47 characters.
    EXPECT_GE(grand.size(), 47u);
    if (GetParam().textEdition) {
        // Columns 39 to 75 are shown in yellow: text there, blanks before it.
        ASSERT_GE(grand.size(), 76u);
        EXPECT_EQ(grand.substr(33, 6), std::string(6, ' '));
        EXPECT_NE(grand[39], ' ');
        EXPECT_NE(grand[75], ' ');
    } else {
        // The window blanks columns 36 to 45; nothing is lost there.
        EXPECT_EQ(grand.substr(33, 13), std::string(13, ' '));
        // The 13 blanks checked above cover columns 33 to 45, so the text has to start right at
        // 46.
        EXPECT_NE(grand[46], ' ');
    }
}

TEST_P(WordingTables, CaptionsAndRulerStandOverTheFigureColumns)
{
    const std::string ruler = shown(text(23));
    EXPECT_GE(ruler.size(), 34u);
    // These are the places of the thousands separators: "1,234,567,890" written from column 5 has
    // commas at 6, 10 and 14, and the same shape from column 20 has them at 21, 25 and 29.
    for (const std::size_t column : {6u, 10u, 14u, 21u, 25u, 29u}) {
        EXPECT_NE(ruler[column], ' ') << "column " << column;
    }
    const std::string captions = shown(text(24));
    // Each figure caption ends on its field's last column.
    EXPECT_NE(captions[17], ' ');
    // Capacity ends on column 5 + 13 - 1 = 17 and free space on 20 + 13 - 1 = 32, so a caption
    // that runs one column too far lands on 18 or 33.
    EXPECT_EQ(captions[18], ' ');
    EXPECT_NE(captions[32], ' ');
    EXPECT_EQ(captions[33], ' ');
}

TEST_P(WordingTables, UnitCaptionAndHeadings)
{
    for (const std::uint32_t number : {53u, 54u, 55u, 56u, 57u}) {
        char caption[1024];
        std::snprintf(caption, sizeof caption, "\n%s %s", table_->entry(44), table_->entry(number));
        // The colour report shows the caption from its character 20 on.
        ASSERT_GT(std::string(caption).size(), 20u);
        // Index 20 counts the leading newline. Without the length check above, a caption of 20
        // characters would pass here with its terminating zero.
        EXPECT_NE(caption[20], ' ');
    }
    // Called only for the checks inside shown(): the entry is not empty and starts with a newline.
    shown(text(25));
    shown(text(27));
    if (GetParam().textEdition) {
        shown(text(58));
    }
}

TEST_P(WordingTables, FileSystemNames)
{
    if (GetParam().textEdition) {
        for (const std::uint32_t number : {45u, 46u, 47u, 48u}) {
            EXPECT_FALSE(text(number).empty()) << "entry " << number;
        }
        EXPECT_NE(text(46), text(48));
    } else {
        // The name this host's mount table gives the CD file system.
        EXPECT_EQ(text(46), "iso9660");
    }
}

TEST_P(WordingTables, UsageStatesTheEditionsOptions)
{
    const std::string usage = testing::usageText(*table_);
    for (std::uint32_t number = 297; number <= 312; ++number) {
        EXPECT_FALSE(text(number).empty()) << "entry " << number;
    }
    for (const char* option : {"/K", "/M", "/A", "/S", "/J"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // Comparing two truth values tests both directions: /T must appear in a text edition and must
    // not appear in another.
    EXPECT_EQ(usage.find("/T") != std::string::npos, GetParam().textEdition);
    EXPECT_EQ(usage.back(), '\n');
    EXPECT_FALSE(text(6).empty());
    // Each program's usage names that program and no other.
    const std::string command = GetParam().command;
    EXPECT_NE(usage.find("Usage: " + command + " ["), std::string::npos) << usage;
    const std::string other = command == "kestra" ? "kestdos" : "kestra";
    // The other name is searched in lower and in upper case, as a heading may write it in
    // capitals.
    for (const std::string& name : {other, upper(other)}) {
        EXPECT_EQ(usage.find(name), std::string::npos) << name << " in\n" << usage;
    }
}

// kestra's text report is the text edition's report under kestra's name: the same wording in
// every entry but the usage text, so the two never drift apart.
TEST(WordingTables, KestraTextReportHasTheTextEditionsWording)
{
    tools::WordingTable text;
    tools::WordingTable kestraText;
    std::string error;
    // Relies on the order of editions(): index 1 is the text edition and index 2 kestra's text
    // report.
    ASSERT_TRUE(tools::readWording(testing::wordingPath(testing::editions()[1]), text, error)) << error;
    ASSERT_TRUE(tools::readWording(testing::wordingPath(testing::editions()[2]), kestraText, error)) << error;
    for (std::uint32_t number = 1; number <= messageCount; ++number) {
        // Entries 297 to 312 are the usage text, which names the program and so differs by design.
        if (number >= 297 && number <= 312) {
            continue;
        }
        const tools::WordingEntry& mine = kestraText.entries[number - 1];
        const tools::WordingEntry& theirs = text.entries[number - 1];
        EXPECT_EQ(tools::decodedText(mine, "\x01"), tools::decodedText(theirs, "\x01")) << "entry " << number;
        EXPECT_EQ(mine.ended, theirs.ended) << "entry " << number;
        EXPECT_EQ(mine.tail, theirs.tail) << "entry " << number;
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Editions, WordingTables, ::testing::ValuesIn(testing::editions()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace kestra
