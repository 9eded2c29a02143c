/*
 * Drives composeReport and the line builders with a fake survey and compares the composed text
 * column by column. SurveyFixture turns drive specs into a linked list of records with its own
 * message table and scratch block; composeReport reads it, writes the chosen unit back to the
 * survey and hands finished lines to a RecordingSink, which keeps copies for the checks. Composed
 * lines start with a line feed, so column n is character n + 1. Other tests call the line, mark,
 * ruler and caption functions directly, and the last one repeats the layout checks with the stored
 * texts of two editions.
 */
#include "report/ReportLayout.h"

#include "app/StoredTables.h"
#include "report/ShownText.h"
#include "tests/support/ByteCounts.h"
#include "tests/support/CharacterSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace kestra {
namespace {

const ByteMath math;

using testing::blanks;
using testing::CharacterSet;
using testing::fromNative;

// Columns from..to (inclusive) of a composed text.
std::string columns(const std::string& text, std::size_t from, std::size_t to)
{
    // Skips the leading line feed: columns 5 to 17 are the thirteen characters from index 6 on.
    return text.substr(from + 1, to - from + 1);
}

const std::string separatorText = "\n" + std::string(79, '-');
const std::string fillerText(79, '.');

void setEntry(MessageTable& table, std::uint32_t number, const std::string& text)
{
    // The text is passed as an argument and not as the format, so a %s in it is stored as it
    // stands; snprintf cuts whatever does not fit in messageStorage.
    std::snprintf(table.entry(number), messageStorage, "%s", text.c_str());
}

// Only the entries the report reads, worded to the report's layout.
std::unique_ptr<MessageTable> layoutTable()
{
    auto table = std::make_unique<MessageTable>();
    setEntry(*table, reportEntry::capacityWork, "work one");
    setEntry(*table, reportEntry::freeWork, "work two");
    setEntry(*table, reportEntry::separator, separatorText);
    setEntry(*table, reportEntry::captions, "\n Drive    Capacity     Free space  File system");
    // The figures take columns 5 to 17 and 20 to 32, and the ten digits columns 36 to 45.
    setEntry(*table, reportEntry::grandTotal, "\n Sum %s  %s   0123456789 end");
    // Puts the letter in column 2, the figures in 5 to 17 and 20 to 32, the file system name from
    // 35 and the label from 44. The column numbers checked in the tests follow from this format.
    setEntry(*table, reportEntry::driveLine, "\n  %c: %s  %s  %-8s %s");
    setEntry(*table, reportEntry::filler, fillerText);
    setEntry(*table, reportEntry::localTotals, "\n Loc %s  %s");
    setEntry(*table, reportEntry::remoteTotals, "\n Rem %s  %s");
    setEntry(*table, reportEntry::unitCaption, "Figures in");
    setEntry(*table, reportEntry::bytesName, "bytes");
    setEntry(*table, reportEntry::thousandsName, "thousands of bytes");
    setEntry(*table, reportEntry::millionsName, "millions of bytes");
    setEntry(*table, reportEntry::thousandMillionsName, "thousands of millions of bytes");
    setEntry(*table, reportEntry::millionMillionsName, "millions of millions of bytes");
    return table;
}

// A node of the drive list, linked through next. The two mark letters are kept in the records and
// not in the survey, so setMarks has to write them to each one.
struct FakeRecord {
    char maxTotalLetter = 0;
    char maxFreeLetter = 0;
    std::uint32_t valid = 0;
    char attachType = 0;
    std::uint32_t isCD = 0;
    ByteCount totalBytes;
    ByteCount freeBytes;
    char letter = 0;
    char fsName[255] = {};
    char labelLine[255] = {};
    FakeRecord* next = nullptr;
};

// Borrows the scratch block and the table without owning them; both have to outlive it.
struct FakeSurvey {
    FakeSurvey(char* scratchBlock, MessageTable& table)
        : scratch(scratchBlock)
        , messages(table)
    {
    }

    ByteCount grandTotal;
    ByteCount grandFree;
    ByteCount localTotal;
    ByteCount localFree;
    ByteCount remoteTotal;
    ByteCount remoteFree;
    char unitOption = 0;
    char includeAllOption = 0;
    char sameListOption = 0;
    char* scratch = nullptr;
    FakeRecord* firstRecord = nullptr;
    MessageTable& messages;
};

static_assert(ReportSurvey<FakeSurvey>, "the fake must have the shape the report reads");

// The defaults describe a valid drive that is no CD. Rows give the values in this order, so {'H',
// 'L', 0, 0, 0, 0} has no space, isCD 0 and valid 0.
struct DriveSpec {
    char letter;
    char attachType;
    std::uint64_t total = 1000000;
    std::uint64_t free = 500000;
    std::uint32_t isCD = 0;
    std::uint32_t valid = 1;
};

// A survey with its own table, scratch block and drive list, as the totals leave them.
class SurveyFixture {
public:
    explicit SurveyFixture(const std::vector<DriveSpec>& drives, char sameList = 0, char includeAll = 0,
                           std::unique_ptr<MessageTable> texts = layoutTable())
        : table(std::move(texts))
    {
        survey.sameListOption = sameList;
        survey.includeAllOption = includeAll;
        // The first record is hung on survey.firstRecord and each later one on the next of the
        // record before it, so the list keeps the order of the specs. With no specs firstRecord
        // stays null.
        FakeRecord* previous = nullptr;
        for (const auto& drive : drives) {
            FakeRecord& record = records.emplace_back();
            record.letter = drive.letter;
            record.attachType = drive.attachType;
            record.valid = drive.valid;
            record.isCD = drive.isCD;
            record.totalBytes = fromNative(drive.total);
            record.freeBytes = fromNative(drive.free);
            std::snprintf(record.fsName, sizeof record.fsName, "%s", drive.isCD ? "CDFS" : "HPFS");
            std::snprintf(record.labelLine, sizeof record.labelLine, "label %c", drive.letter);
            (previous ? previous->next : survey.firstRecord) = &record;
            previous = &record;
        }
    }
    // The letters name the drives that hold the largest figures; left at 0 they match no drive.
    void setMarks(char maxTotal, char maxFree)
    {
        for (auto& record : records) {
            record.maxTotalLetter = maxTotal;
            record.maxFreeLetter = maxFree;
        }
    }

    // Members are initialised in the order of their declaration: table and scratch have to stand
    // before survey, whose initialiser uses both.
    std::unique_ptr<MessageTable> table;
    char scratch[lineBufferSize] = {};
    // A deque leaves its elements where they are when it grows at the end, so the next pointers
    // stay valid; a growing vector could move the records and leave the pointers dangling.
    std::deque<FakeRecord> records;
    FakeSurvey survey{scratch, *table};
};

// The free flag comes before the total flag, as in driveLine, so {"", false, true} is the drive
// with the largest capacity.
struct DriveEvent {
    std::string line;
    bool holdsMaxFree;
    bool holdsMaxTotal;
};

// Copies the texts it is given, so the checks after composeReport do not depend on the buffers
// behind the pointers. outline keeps the order of the calls, for example
// "C,[local],D,[remote],[grand]".
class RecordingSink : public ReportSink {
public:
    void head(const char* unitCaption, const char* captionText, const char* rulerText) override
    {
        caption = unitCaption;
        captions = captionText;
        ruler = rulerText;
    }
    void driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal) override
    {
        drives.push_back({line, holdsMaxFree, holdsMaxTotal});
        // Character 3 is the drive letter: a line feed and two blanks stand before it.
        outline += std::string(1, line[3]) + ",";
    }
    void totalsLine(const char* separator, const char* line, TotalsKind kind) override
    {
        separators.emplace_back(separator);
        (kind == TotalsKind::local ? localTotals : remoteTotals) = line;
        outline += kind == TotalsKind::local ? "[local]," : "[remote],";
    }
    void grandTotalLine(const char* separator, char* line) override
    {
        separators.emplace_back(separator);
        grand = line;
        outline += "[grand]";
    }

    std::string caption;
    std::string captions;
    std::string ruler;
    std::vector<DriveEvent> drives;
    std::string localTotals;
    std::string remoteTotals;
    std::string grand;
    std::vector<std::string> separators;
    std::string outline;
};

// A sameList of 'S' asks for one list and 0 for a local and a remote section; an includeAll of 'A'
// brings the CD drives into the single list. expected is the sink's outline.
struct ListCase {
    const char* name;
    std::vector<DriveSpec> drives;
    char sameList;
    char includeAll;
    std::string expected;
};

// With separate sections both totals lines appear even when a section has no drive, as in
// "[local],D,[remote],[grand]"; a single list ends in the grand total alone. A drive with valid 0
// is left out of both forms.
TEST(ComposeReport, ListsTheDrivesOfEachSection)
{
    const ListCase cases[] = {
        {"single list, no CD without /A",
         {{'C', 'L'}, {'D', 'R'}, {'E', ' '}, {'F', 'L', 1000, 0, 1}},
         'S',
         0,
         "C,D,E,[grand]"},
        {"single list under /A shows the CD",
         {{'C', 'L'}, {'D', 'R'}, {'E', ' '}, {'F', 'L', 1000, 0, 1}},
         'S',
         'A',
         "C,D,E,F,[grand]"},
        {"separate lists: blank attach type and CDs left out, uncounted remote kept",
         {{'C', 'L'},
          {'D', 'R'},
          {'E', ' '},
          {'F', 'R', 1000, 0, 1},
          {'G', 'L', 1000, 0, 1},
          {'H', 'L', 0, 0, 0, 0},
          {'I', 'R', 0, 0}},
         0,
         0,
         "C,[local],D,I,[remote],[grand]"},
        {"separate lists with no local drive", {{'D', 'R'}}, 0, 0, "[local],D,[remote],[grand]"},
        {"single list with no valid drive", {{'C', 'L', 0, 0, 0, 0}}, 'S', 0, "[grand]"},
        {"nothing at all", {}, 'S', 0, "[grand]"},
    };
    for (const auto& c : cases) {
        SurveyFixture fixture(c.drives, c.sameList, c.includeAll);
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);
        EXPECT_EQ(sink.outline, c.expected) << c.name;
        EXPECT_EQ(sink.captions, "\n Drive    Capacity     Free space  File system") << c.name;
        EXPECT_FALSE(sink.ruler.empty()) << c.name;
        for (const auto& separator : sink.separators) {
            EXPECT_EQ(separator, separatorText) << c.name;
        }
    }
}

// 10,000,000,000 has eleven digits, one too many for bytes, so the report goes to thousands. The
// letter must also reach survey.unitOption, since chooseUnit starts from the letter it finds.
TEST(ComposeReport, ChoosesTheUnitAndNamesItInTheCaption)
{
    SurveyFixture fixture({{'C', 'L'}});
    fixture.survey.grandTotal = fromNative(10000000000ULL);
    RecordingSink sink;
    composeReport(fixture.survey, math, sink);
    EXPECT_EQ(fixture.survey.unitOption, 'K');
    EXPECT_EQ(sink.caption, "\nFigures in thousands of bytes");
}

// The totals come from the survey and are not added up from the drives: D has 9,999,999,999 bytes,
// yet the remote line shows the 5 stored in remoteTotal. D's figure has just ten digits, so the
// report stays in bytes.
TEST(ComposeReport, ComposesDriveTotalsAndGrandLines)
{
    SurveyFixture fixture({{'C', 'L', 1234567890, 123456789}, {'D', 'R', 9999999999ULL, 0}});
    fixture.setMarks('C', 'C');
    auto& survey = fixture.survey;
    survey.localTotal = fromNative(1234567890);
    survey.localFree = fromNative(123456789);
    survey.remoteTotal = fromNative(5);
    survey.grandTotal = fromNative(1234567895);
    survey.grandFree = fromNative(123456789);
    RecordingSink sink;
    composeReport(survey, math, sink);

    ASSERT_EQ(sink.drives.size(), 2U);
    const std::string& c = sink.drives[0].line;
    // C holds both maxima, but its line arrives without a ">": composeReport passes the flags, and
    // writing the marks is a separate step through putMarks.
    EXPECT_EQ(c.substr(0, 36), "\n  C: 1,234,567,890    123,456,789  ");
    // HPFS is padded to eight characters, then come a blank and the seven characters of the label:
    // sixteen in all.
    EXPECT_EQ(c.substr(36, 16), "HPFS     label C");
    EXPECT_EQ(c.size(), fillerText.size() + 1);
    EXPECT_EQ(c.back(), '.');
    EXPECT_EQ(sink.drives[1].line.substr(0, 36), "\n  D: 9,999,999,999  " + blanks(12) + "0  ");
    EXPECT_EQ(sink.localTotals, "\n Loc 1,234,567,890    123,456,789");
    EXPECT_EQ(sink.remoteTotals, "\n Rem " + blanks(12) + "5  " + blanks(12) + "0");
    EXPECT_EQ(sink.grand, "\n Sum 1,234,567,895    123,456,789   0123456789 end");
}

struct MarkCase {
    const char* name;
    char maxTotal;
    char maxFree;
    std::vector<DriveEvent> expected; // lines left empty
};

// The lists are separate, so the lines arrive as C, D, E. The remote E gets no mark in any row.
TEST(ComposeReport, MarksOnlyTheLargestLocalDrives)
{
    const std::vector<DriveSpec> drives = {{'C', 'L'}, {'D', 'L'}, {'E', 'R'}};
    const MarkCase cases[] = {
        {"two drives", 'C', 'D', {{"", false, true}, {"", true, false}, {"", false, false}}},
        {"both on one drive", 'D', 'D', {{"", false, false}, {"", true, true}, {"", false, false}}},
        {"no local drive counted", 0, 0, {{"", false, false}, {"", false, false}, {"", false, false}}},
    };
    for (const auto& c : cases) {
        SurveyFixture fixture(drives);
        fixture.setMarks(c.maxTotal, c.maxFree);
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);
        // Ends the test on a wrong count, because the loop below indexes sink.drives by the
        // expected rows.
        ASSERT_EQ(sink.drives.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(sink.drives[i].holdsMaxFree, c.expected[i].holdsMaxFree) << c.name << " line " << i;
            EXPECT_EQ(sink.drives[i].holdsMaxTotal, c.expected[i].holdsMaxTotal) << c.name << " line " << i;
        }
    }
}

struct FieldFigureCase {
    const char* name;
    char unit;
    std::uint64_t driveFree;
    std::uint64_t totalsFree;
    std::string driveField;
    std::string totalsField;
};

// A drive below one unit shows "0"; a totals figure below one unit is blank, except in bytes.
TEST(ComposeReport, ShowsZeroOnDrivesAndBlanksOnTotals)
{
    // The unit is preset and holds, since a small total never brings a finer one back. That lets
    // 999 bytes be shown in K, where a free choice would give B.
    const FieldFigureCase cases[] = {
        {"thousands", 'K', 999, 999, blanks(12) + "0", blanks(13)},
        {"millions", 'M', 999999, 0, blanks(12) + "0", blanks(13)},
        {"bytes", 'B', 0, 0, blanks(12) + "0", blanks(12) + "0"},
    };
    for (const auto& c : cases) {
        SurveyFixture fixture({{'C', 'L', 5000000, c.driveFree}, {'D', 'R'}});
        fixture.survey.unitOption = c.unit;
        fixture.survey.localFree = fromNative(c.totalsFree);
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);
        ASSERT_FALSE(sink.drives.empty()) << c.name;
        EXPECT_EQ(columns(sink.drives[0].line, 20, 32), c.driveField) << c.name;
        EXPECT_EQ(columns(sink.localTotals, 20, 32), c.totalsField) << c.name;
    }
}

// D is remote, so the local section has no drive and its totals are the ones the survey was
// constructed with. Both fields follow the rule for totals: 0 in bytes, blanks in K and M.
TEST(ComposeReport, EmptyLocalSectionShowsZeroTotalsInBytesOnly)
{
    for (const char unit : {'B', 'K', 'M'}) {
        SurveyFixture fixture({{'D', 'R'}});
        fixture.survey.unitOption = unit;
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);
        const std::string expected = unit == 'B' ? blanks(12) + "0" : blanks(13);
        EXPECT_EQ(columns(sink.localTotals, 5, 17), expected) << unit;
        EXPECT_EQ(columns(sink.localTotals, 20, 32), expected) << unit;
    }
}

// unit is the letter expected in unitOption after the report.
struct LeftOutCase {
    const char* name;
    std::vector<DriveSpec> drives;
    char sameList;
    char includeAll;
    char unit;
};

// A listed drive that the totals leave out (removable, or a CD under /A) and that would not fit
// the grand total's unit decides the unit; one that is not listed does not.
TEST(ComposeReport, ALargerListedDriveLeftOutOfTheTotalsChoosesTheUnit)
{
    // The grand total is 123 and by itself would give B. 20,000,000,000,000 bytes is
    // 20,000,000,000 in thousands, still eleven digits, so M is the first unit that fits;
    // 10,000,000,000 bytes needs only K. Free space counts as capacity does: the last row reaches
    // K through it alone.
    const LeftOutCase cases[] = {
        {"removable drive in a single list", {{'C', 'L', 20000000000000ULL, 7}, {'D', 'L', 123, 45}}, 'S', 0, 'M'},
        {"removable drive in the local section", {{'C', 'L', 20000000000000ULL, 7}, {'D', 'R', 123, 45}}, 0, 0, 'M'},
        {"CD drive under /A", {{'C', 'L', 123, 45}, {'E', 'L', 10000000000ULL, 0, 1}}, 'S', 'A', 'K'},
        {"CD drive not listed without /A", {{'C', 'L', 123, 45}, {'E', 'L', 10000000000ULL, 0, 1}}, 'S', 0, 'B'},
        {"drive that is not valid", {{'C', 'L', 123, 45}, {'E', 'L', 10000000000ULL, 0, 0, 0}}, 'S', 0, 'B'},
        {"blank attach type in separate lists", {{'C', 'L', 123, 45}, {'E', ' ', 10000000000ULL, 0}}, 0, 0, 'B'},
        {"free space alone", {{'C', 'L', 123, 10000000000ULL}}, 'S', 0, 'K'},
    };
    for (const auto& c : cases) {
        SurveyFixture fixture(c.drives, c.sameList, c.includeAll);
        fixture.survey.grandTotal = fromNative(123);
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);
        EXPECT_EQ(fixture.survey.unitOption, c.unit) << c.name;
        for (const auto& drive : sink.drives) {
            EXPECT_EQ(shownColumns(std::string_view(drive.line).substr(1)), fillerText.size()) << c.name;
            // Blanks in columns 18 and 19 show that the capacity field kept its thirteen
            // characters and did not push the free field to the right.
            EXPECT_EQ(columns(drive.line, 18, 19), "  ") << c.name << drive.line;
        }
    }
}

struct WideCase {
    std::uint64_t total;
    std::uint64_t free;
    char unit;
    std::string capacityField;
    std::string freeField;
};

// Every figure keeps its 13 columns in every unit, and the marks their places.
TEST(ComposeReport, WideFiguresKeepTheirColumnsInEveryUnit)
{
    // 10^16 bytes is 10,000,000,000 in millions, eleven digits, so the report goes to G and shows
    // 10,000,000, with 2^62 free bytes as 4,611,686,018. Free space may exceed the capacity in
    // these rows, because only the layout is under test.
    const WideCase cases[] = {
        {9999999999ULL, 1, 'B', "9,999,999,999", blanks(12) + "1"},
        {9999999999999ULL, 1000, 'K', "9,999,999,999", blanks(12) + "1"},
        {9999999999999999ULL, 999999, 'M', "9,999,999,999", blanks(12) + "0"},
        {10000000000000000ULL, 4611686018427387904ULL, 'G', "   10,000,000", "4,611,686,018"},
        {9999999999999999999ULL, 1000000000, 'G', "9,999,999,999", blanks(12) + "1"},
        {10000000000000000000ULL, 999999999999ULL, 'T', "   10,000,000", blanks(12) + "0"},
        {0xFFFFFFFFFFFFFFFFULL, 4611686018427387904ULL, 'T', "   18,446,744", "    4,611,686"},
    };
    for (const auto& c : cases) {
        SurveyFixture fixture({{'C', 'L', c.total, c.free}, {'D', 'R', 5, 1}});
        fixture.setMarks('C', 'C');
        fixture.survey.grandTotal = fromNative(c.total);
        fixture.survey.localTotal = fromNative(c.total);
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);
        EXPECT_EQ(fixture.survey.unitOption, c.unit) << c.total;
        ASSERT_EQ(sink.drives.size(), 2U);
        const std::string& line = sink.drives[0].line;
        EXPECT_EQ(columns(line, 0, 4), "  C: ") << c.total;
        EXPECT_EQ(columns(line, 5, 17), c.capacityField) << c.total;
        EXPECT_EQ(columns(line, 20, 32), c.freeField) << c.total;
        EXPECT_EQ(columns(line, 35, 38), "HPFS") << c.total;
        EXPECT_TRUE(sink.drives[0].holdsMaxFree);
        EXPECT_TRUE(sink.drives[0].holdsMaxTotal);
        EXPECT_EQ(columns(sink.localTotals, 5, 17), c.capacityField) << c.total;
        EXPECT_EQ(columns(sink.grand, 5, 17), c.capacityField) << c.total;
        // D has only 5 bytes, far below the coarser units, and its line has to match C's columns
        // all the same.
        EXPECT_EQ(columns(sink.drives[1].line, 35, 38), "HPFS") << c.total;
    }
}

struct MarkRoomCase {
    std::size_t capacityWidth;
    std::size_t freeWidth;
    bool free;
    bool total;
};

// The capacity field comes first on the line. One extra character there shifts everything behind
// it, so both marks are refused; a free field that is too wide costs only its own mark.
TEST(MarkRoom, AllowsAMarkOnlyWhereItsFieldKeepsItsColumns)
{
    const MarkRoomCase cases[] = {
        {13, 13, true, true},
        {14, 13, false, false},
        {13, 14, false, true},
    };
    for (const auto& c : cases) {
        const MarkRoom room = markRoom(std::string(c.capacityWidth, '1').c_str(),
                                       std::string(c.freeWidth, '1').c_str());
        EXPECT_EQ(room.free, c.free) << c.capacityWidth << "/" << c.freeWidth;
        EXPECT_EQ(room.total, c.total) << c.capacityWidth << "/" << c.freeWidth;
    }
}

struct PutMarksCase {
    const char* field;
    std::string marked;
};

// The ">" takes the field's second character whatever the figure's length.
TEST(PutMarks, TakesTheSecondCharacterOfEachField)
{
    // A ten-digit figure fills the field and has a comma as its second character, so the mark
    // hides no digit. In a widened field such as 12,345,678,901 it would replace the 2; such
    // fields are the ones markRoom refuses.
    const PutMarksCase cases[] = {
        {"  123,456,789", " >123,456,789"},
        {"        1,000", " >      1,000"},
        {"1,234,567,890", "1>234,567,890"},
        {"            0", " >          0"},
    };
    for (const auto& c : cases) {
        char line[lineBufferSize];
        composeDriveLine(line, "\n  %c: %s  %s  %-8s %s", 'C', c.field, c.field, "FAT", "x", fillerText.c_str());
        putMarks(line, true, true);
        EXPECT_EQ(columns(line, 5, 17), c.marked) << c.field;
        EXPECT_EQ(columns(line, 20, 32), c.marked) << c.field;
        EXPECT_EQ(line[3], 'C');
    }
}

TEST(PutMarks, PutsOnlyTheMarksEarned)
{
    const std::string field = "  123,456,789";
    for (const bool free : {false, true}) {
        for (const bool total : {false, true}) {
            char line[lineBufferSize];
            composeDriveLine(line, "\n  %c: %s  %s  %-8s %s", 'C', field.c_str(), field.c_str(), "FAT", "x",
                             fillerText.c_str());
            putMarks(line, free, total);
            // The fields start in columns 5 and 20, so their second characters are in columns 6
            // and 21, which are indexes 7 and 22 behind the line feed.
            EXPECT_EQ(line[7], total ? '>' : ' ');
            EXPECT_EQ(line[22], free ? '>' : ' ');
        }
    }
}

// The text ends at index 3, while the marks belong at 7 and 22, the second of them outside the
// array. putMarks has to stop at the terminator, so index 7 must keep its x.
TEST(PutMarks, StaysInsideAShortText)
{
    char line[8] = "\nab";
    std::memset(line + 4, 'x', 4);
    putMarks(line, true, true);
    EXPECT_EQ(std::string(line), "\nab");
    EXPECT_EQ(line[7], 'x');
}

// shownLength leaves out the line feed.
struct FillCase {
    const char* name;
    std::size_t labelLength;
    std::string filler;
    std::size_t shownLength;
};

// A line shorter than 79 takes the rest of the filler from the place where it ends: a label of 34
// gives 78 characters and one dot, a label of 35 gives 79 and none. The limit is not the filler's
// length: with a filler of 90, a line of 45 grows to 90, but one of 79 stays.
TEST(ComposeDriveLine, FillsShortLinesToTheFillerWidth)
{
    // Without the label the format shows 44 characters.
    const FillCase cases[] = {
        {"short line", 1, fillerText, 79},
        {"one short of full width", 34, fillerText, 79},
        {"full width kept", 35, fillerText, 79},
        {"long label kept", 200, fillerText, 244},
        {"wider filler", 1, std::string(90, '*'), 90},
        {"wider filler, line of 79 kept", 35, std::string(90, '*'), 79},
    };
    for (const auto& c : cases) {
        char line[lineBufferSize];
        const std::string label(c.labelLength, 'L');
        composeDriveLine(line, "\n  %c: %s  %s  %-8s %s", 'D', "            1", "            0", "NFS", label.c_str(),
                         c.filler.c_str());
        EXPECT_EQ(std::strlen(line) - 1, c.shownLength) << c.name;
        // Index 45 is the line feed plus the 44 characters in front of the label.
        EXPECT_EQ(std::string(line).substr(45, c.labelLength), label) << c.name;
        // Only a line that was filled has anything behind the label to compare.
        if (c.shownLength > 44 + c.labelLength) {
            EXPECT_EQ(std::string(line + 1 + 44 + c.labelLength), c.filler.substr(44 + c.labelLength)) << c.name;
        }
    }
}

// The filler goes on from the column the label ends in, counted by the characters' widths in
// every locale: a CJK character takes two columns, a combining accent none.
struct ColumnsCase {
    // Becomes part of the generated test name, so it must have no blanks or punctuation.
    const char* name;
    std::string label;
    std::size_t columns;
};

// The Japanese label has nine bytes in six columns, the accented one nine bytes in three. The
// accented text is written in pieces because a hex escape runs on over any hex digits that follow,
// and e is one: without the break, \x81 and the next e would form a single escape.
const ColumnsCase columnsCases[] = {
    {"Japanese", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 6},
    {"DecomposedAccents",
     "e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81",
     3},
    {"HebrewAndLatin", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d share", 10},
    {"FullwidthAfterLatin", std::string(16, 'x') + "\xef\xbc\xa1\xef\xbc\xa1\xef\xbc\xa1", 22},
};

// The parameter pairs a label with the name of the locale to run it in.
class FillByColumns : public ::testing::TestWithParam<std::tuple<ColumnsCase, const char*>> {};

TEST_P(FillByColumns, EndsAtColumn79)
{
    const auto& [c, locale] = GetParam();
    const CharacterSet set(locale);
    KESTRA_NEED_LOCALE(set, locale);
    char line[lineBufferSize];
    composeDriveLine(line, "\n  %c: %s  %s  %-8s %s", 'D', "            1", "            0", "NFS", c.label.c_str(),
                     fillerText.c_str());
    // The label's bytes locate its end in the line, its columns the place in the filler. The
    // Japanese label ends at 44 + 9 bytes but in column 44 + 6, so 29 dots must follow; taking
    // bytes for columns would give 26.
    EXPECT_EQ(std::string(line + 1 + 44 + c.label.size()), fillerText.substr(44 + c.columns)) << c.name;
    EXPECT_EQ(shownColumns(line + 1), 79u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(ComposeDriveLine, FillByColumns,
                         ::testing::Combine(::testing::ValuesIn(columnsCases),
                                            ::testing::ValuesIn(testing::nameLocales)),
                         [](const auto& param) {
                             // Locale names such as C.UTF-8 hold characters that gtest does not
                             // accept in a test name, so the second half comes from
                             // localeTestName.
                             return std::string(std::get<0>(param.param).name) + "_"
                                 + testing::localeTestName(std::get<1>(param.param));
                         });

// 254 characters are the most that a 255-byte field such as fsName can hold. %-8s pads but does
// not cut, so the name pushes the label to the right and the text must still come out whole: 1 +
// 35 + 254 + 1 + 254 = 545 characters, plus the terminator.
TEST(ComposeDriveLine, LongestNamesFitTheLineBuffer)
{
    const std::string name(254, 'n');
    const std::string label(254, 'l');
    char line[lineBufferSize];
    composeDriveLine(line, "\n  %c: %s  %s  %-8s %s", 'Z', "1,234,567,890", "1,234,567,890", name.c_str(),
                     label.c_str(), fillerText.c_str());
    const std::string text(line);
    EXPECT_EQ(text.size(), 1 + 35 + 254 + 1 + 254);
    EXPECT_EQ(text.substr(text.size() - 254), label);
}

struct RulerCase {
    char unit;
    std::string capacityColumns; // columns 6, 10, 14, 18
    std::string freeColumns;     // columns 21, 25, 29, 33
};

// In a full field such as 1,234,567,890 the commas stand in columns 6, 10 and 14, and column 18
// follows the last digit. In bytes G, M and K sit over the commas. In K the last digit already
// counts thousands, so K moves to 18, M to 14 and G to 10. The free field repeats this fifteen
// columns further on.
TEST(BuildRuler, PutsTheUnitsLettersOverTheFigureColumns)
{
    const RulerCase cases[] = {
        {'B', "GMK-", "GMK-"}, {'K', "-GMK", "-GMK"}, {'M', "--GM", "--GM"},
        {'G', "--TG", "--TG"}, {'T', "--PT", "--PT"},
    };
    for (const auto& c : cases) {
        char ruler[messageStorage];
        buildRuler(ruler, separatorText.c_str(), c.unit);
        const std::string text(ruler);
        // Guards the indexing below: the ruler has to be as long as the separator it is built
        // from.
        ASSERT_EQ(text.size(), separatorText.size()) << c.unit;
        std::string capacity;
        std::string free;
        for (const std::size_t column : {6, 10, 14, 18}) {
            capacity += text[column + 1];
        }
        for (const std::size_t column : {21, 25, 29, 33}) {
            free += text[column + 1];
        }
        EXPECT_EQ(capacity, c.capacityColumns) << c.unit;
        EXPECT_EQ(free, c.freeColumns) << c.unit;
        // In bytes, three letters per field give 1 + 2 * 3 = 7; a stray letter in any other column
        // would raise the count.
        const auto letters = std::count_if(text.begin(), text.end(), [](char ch) { return ch != '-'; });
        const auto perField = std::count_if(c.capacityColumns.begin(), c.capacityColumns.end(),
                                            [](char ch) { return ch != '-'; });
        EXPECT_EQ(letters, 1 + 2 * perField) << c.unit; // the line feed and the letters, nothing else
    }
}

// 10^13 bytes still has eleven digits in thousands, so the report takes M. The ruler then has G in
// column 14 and M in column 18, and again in 29 and 33.
TEST(ComposeReport, RulerFollowsTheChosenUnit)
{
    SurveyFixture fixture({{'C', 'L'}});
    fixture.survey.grandTotal = fromNative(10000000000000ULL);
    RecordingSink sink;
    composeReport(fixture.survey, math, sink);
    EXPECT_EQ(columns(sink.ruler, 10, 18), "----G---M");
    EXPECT_EQ(columns(sink.ruler, 25, 33), "----G---M");
}

// The ten digits become blanks and the text behind them stays in place, so the line keeps its
// length.
TEST(BlankGrandTotalColumns, BlanksColumns36To45Only)
{
    char line[lineBufferSize];
    composeTotalsLine(line, "\n Sum %s  %s   0123456789 end", "            1", "            2");
    blankGrandTotalColumns(line);
    EXPECT_EQ(std::string(line), "\n Sum             1              2   " + blanks(10) + " end");

    // The text ends at index 6 and the array at 15, while the columns to blank begin at index 37.
    // Nothing may be written behind the terminator.
    char shortLine[16] = "\nshort";
    std::memset(shortLine + 7, 'x', sizeof shortLine - 7);
    blankGrandTotalColumns(shortLine);
    EXPECT_EQ(std::string(shortLine), "\nshort");
    EXPECT_EQ(shortLine[15], 'x');
}

// unitNameEntry gives the number of a table entry and not the text itself; composeUnitCaption
// joins two texts with a blank and puts the line feed in front.
TEST(UnitCaption, NamesTheUnit)
{
    const std::pair<char, std::uint32_t> cases[] = {
        {'B', reportEntry::bytesName},           {'K', reportEntry::thousandsName},
        {'M', reportEntry::millionsName},        {'G', reportEntry::thousandMillionsName},
        {'T', reportEntry::millionMillionsName},
    };
    for (const auto& [unit, entry] : cases) {
        EXPECT_EQ(unitNameEntry(unit), entry) << unit;
    }
    char line[lineBufferSize];
    composeUnitCaption(line, "Figures in", "bytes");
    EXPECT_EQ(std::string(line), "\nFigures in bytes");
}

// stored is a reference to an array of exactly messageCount texts, so a table of another size does
// not compile.
struct EditionCase {
    const char* name;
    const StoredText (&stored)[messageCount];
    std::string_view programName;
};

// The editions' own wording: the figures, the marks and the ruler's letters share their columns.
TEST(EditionWording, KeepsTheReportLayout)
{
    const EditionCase cases[] = {
        {"windowed", windowedStoredTable, windowedName},
        {"text edition", textEditionStoredTable, textEditionName},
    };
    for (const auto& c : cases) {
        auto table = std::make_unique<MessageTable>(c.stored);
        char workArea[lineBufferSize] = {};
        // Decoding works on the table itself, so it has to come before the move into the fixture,
        // which leaves this pointer null.
        decodeMessageTable(*table, workArea, c.programName);
        SurveyFixture fixture({{'C', 'L', 1234567890, 1234567890}, {'D', 'R', 5, 5}}, 0, 0, std::move(table));
        fixture.setMarks('C', 'C');
        fixture.survey.grandTotal = fromNative(1234567895);
        RecordingSink sink;
        composeReport(fixture.survey, math, sink);

        ASSERT_EQ(sink.drives.size(), 2U) << c.name;
        // A copy, because putMarks below writes into the text.
        std::string line = sink.drives[0].line;
        EXPECT_GE(line.size() - 1, fullLineWidth) << c.name;
        EXPECT_EQ(columns(line, 2, 2), "C") << c.name;
        EXPECT_EQ(columns(line, 5, 17), "1,234,567,890") << c.name;
        EXPECT_EQ(columns(line, 20, 32), "1,234,567,890") << c.name;
        putMarks(line.data(), true, true);
        EXPECT_EQ(columns(line, 5, 17), "1>234,567,890") << c.name;
        EXPECT_EQ(columns(line, 20, 32), "1>234,567,890") << c.name;

        std::string rulerLetters;
        // Columns 18 and 33 are left out, as they carry no letter in bytes. at throws on a ruler
        // that is too short, where plain indexing would read past its end.
        for (const std::size_t column : {6, 10, 14, 21, 25, 29}) {
            rulerLetters += sink.ruler.at(column + 1);
        }
        EXPECT_EQ(rulerLetters, "GMKGMK") << c.name;
        // Blanking the grand total reaches column 45, which is index 46, so the line needs at
        // least 47 characters for it to cover all ten columns.
        EXPECT_GE(sink.grand.size(), 47U) << c.name;
        EXPECT_EQ(sink.caption.substr(sink.caption.size() - 6), " bytes") << c.name;
    }
}

} // namespace
} // namespace kestra
