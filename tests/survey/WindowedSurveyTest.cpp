/*
 * Each test tells a fake system what the drive letters answer, runs a survey over them, and then
 * checks the linked DriveRecord list together with the fake's call counters. The fixture ties the
 * message table, the survey and the fake system together: a test fills system.drives, calls run(),
 * and reads the result back through drive() or records(). All runs within one test share the same
 * survey, so a second run after a changed answer shows whether old values are cleared from a
 * record. The counters matter as much as the records, because several tests pin down which
 * requests a letter must not cause.
 */
#include "survey/WindowedSurvey.h"

#include "tests/support/EmptyTable.h"
#include "tests/support/FakeControlProgram.h"
#include "tests/support/RecordBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kestra {
namespace {

using testing::FakeControlProgram;
using testing::FakeDrive;
using testing::RecordBudget;

class WindowedProbe : public ::testing::Test {
protected:
    // The body runs after the members below are built, so entry 46 is filled once the survey
    // already exists but before any run reads it.
    WindowedProbe() { std::strcpy(table->entry(46), "CDFS"); }

    std::vector<DriveRecord*> records() const
    {
        std::vector<DriveRecord*> list;
        for (DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
            list.push_back(each);
        }
        return list;
    }

    // C: is the first record, Z: the 24th.
    const DriveRecord& drive(char letter) const
    {
        // The letter is turned into a position, 'C' to 0 and 'Z' to 23, so this holds only while
        // the list has one record per letter. EXPECT_LT does not stop the test; at() then throws
        // instead of reading past the end. The reference goes to the survey's own record, not to a
        // copy, so a later run changes what it shows.
        const std::vector<DriveRecord*> list = records();
        const auto position = static_cast<std::size_t>(letter - 'C');
        EXPECT_LT(position, list.size());
        return *list.at(position);
    }

    void run() { survey.surveyDrives(system); }

    // The table must stay declared before the survey, which is initialised from *table; members
    // are built in declaration order.
    std::unique_ptr<MessageTable> table = testing::makeEmptyTable();
    WindowedSurvey survey{*table};
    FakeControlProgram system;
};

TEST_F(WindowedProbe, CreatesTheRecordsOnceInLetterOrder)
{
    system.drives['C'] = FakeDrive{};
    system.drives['M'] = FakeDrive{.iType = FSAT_REMOTEDRV, .fsdName = "NFS", .attachData = "nas:/export"};
    run();
    // The list holds pointers, so comparing it after later runs proves that the same records are
    // reused in the same order, not merely that equal ones were made.
    const std::vector<DriveRecord*> first = records();
    ASSERT_EQ(first.size(), 24u);
    for (int pass = 0; pass < 3; ++pass) {
        run();
        EXPECT_EQ(records(), first);
    }
    for (std::size_t position = 0; position < first.size(); ++position) {
        EXPECT_EQ(first[position]->letter, static_cast<char>('C' + position));
    }
    EXPECT_EQ(survey.firstRecord, first.front());
    EXPECT_EQ(survey.lastRecord, first.back());
    // One run before the loop and three inside it make four surveys. The error mode is set once
    // for each of them, and Z, which has no drive here, is still asked each time.
    EXPECT_EQ(system.surveysStarted, 4);
    EXPECT_EQ(system.errorModes, std::vector<ULONG>(4, 2));
    EXPECT_EQ(system.attachCalls['Z'], 4);
}

TEST_F(WindowedProbe, LocalDriveWithLabelAndSerial)
{
    system.drives['C'] = FakeDrive{
        .attachData = "ignored", .serial = 0x1A2B3C4D, .label = "OS2", .allocation = {0, 4, 30'000'000, 1234, 512}};
    run();
    const DriveRecord& c = drive('C');
    // The label is padded to 13 characters, then come "Ser.# " with 6 and the serial with 9, its
    // high half first: 13 + 6 + 9 = 28.
    EXPECT_STREQ(c.labelLine, "OS2          Ser.# 1A2B:3C4D");
    EXPECT_EQ(std::strlen(c.labelLine), 28u);
    EXPECT_STREQ(c.fsName, "JFS");
    EXPECT_EQ(c.attachType, 'L');
    EXPECT_EQ(c.removable, 0);
    EXPECT_EQ(c.valid, 1u);
    EXPECT_EQ(c.isCD, 0u);
    EXPECT_EQ(c.sectorsPerUnit, 4u);
    EXPECT_EQ(c.bytesPerSector, 512u);
    EXPECT_EQ(c.unitsTotal, 30'000'000u);
    EXPECT_EQ(c.unitsAvailable, 1234u);
    EXPECT_EQ(system.ioctlCalls['C'], 1);
}

TEST_F(WindowedProbe, LabelLines)
{
    // All cases go through the record of D one after the other, so each one also checks that the
    // text of the case before is gone. The label field holds 11 bytes, but padding counts
    // characters: "ÄÖÜäöX" is 11 bytes in 6 characters and gets 7 blanks. "ABCDEFGHIJÄ" is 12
    // bytes, and a cut at 11 would halve the Ä, so 10 letters remain.
    struct Case {
        const char* what;
        FakeDrive answer;
        const char* labelLine;
    };
    const Case cases[] = {
        {"empty label", {.serial = 0x00000001}, "             Ser.# 0000:0001"},
        {"serial nobody told: the label alone", {.serial = 0, .label = "DATA"}, "DATA"},
        {"neither label nor serial", {.serial = 0}, ""},
        {"label of 11", {.serial = 0xFFFFFFFF, .label = "ABCDEFGHIJK"}, "ABCDEFGHIJK  Ser.# FFFF:FFFF"},
        {"label without its NUL", {.serial = 0xABCD0000, .label = "ABCDEFGHIJKL"}, "ABCDEFGHIJK  Ser.# ABCD:0000"},
        {"non-ASCII label padded by characters",
         {.serial = 0x1A2B3C4D, .label = "ÄRZTE"},
         "ÄRZTE        Ser.# 1A2B:3C4D"},
        {"label of 11 bytes in 6 characters", {.serial = 1, .label = "ÄÖÜäöX"}, "ÄÖÜäöX       Ser.# 0000:0001"},
        {"label without its NUL cut before a split character",
         {.serial = 1, .label = "ABCDEFGHIJÄ"},
         "ABCDEFGHIJ   Ser.# 0000:0001"},
        {"failed volume query", {.attachData = "data", .volumeResult = ERROR_NOT_READY}, ""},
        {"remote drive keeps attach data",
         {.iType = FSAT_REMOTEDRV, .attachData = "//srv/share", .label = "X"},
         "//srv/share"},
        {"other attach type keeps attach data", {.iType = 7, .attachData = "pipe", .label = "X"}, "pipe"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        system.drives['D'] = each.answer;
        run();
        EXPECT_STREQ(drive('D').labelLine, each.labelLine);
    }
}

TEST_F(WindowedProbe, RemoteDriveMakesNoRemovableRequest)
{
    // The scripted answer 0 would mean a removable medium, so removable staying 0 shows that it
    // was not asked for. The volume query is still made once, yet the label line keeps the attach
    // data.
    system.drives['N'] = FakeDrive{
        .iType = FSAT_REMOTEDRV, .fsdName = "NFS", .attachData = "nas:/export", .removableAnswer = 0};
    run();
    const DriveRecord& n = drive('N');
    EXPECT_EQ(n.attachType, 'R');
    EXPECT_STREQ(n.fsName, "NFS");
    EXPECT_STREQ(n.labelLine, "nas:/export");
    EXPECT_EQ(n.removable, 0);
    EXPECT_EQ(n.valid, 1u);
    EXPECT_EQ(system.ioctlCalls['N'], 0);
    EXPECT_EQ(system.volumeCalls['N'], 1);
    EXPECT_EQ(survey.removableAnswer, 1);
}

TEST_F(WindowedProbe, LetterWithoutDrive)
{
    run();
    const DriveRecord& e = drive('E');
    EXPECT_STREQ(e.fsName, "");
    EXPECT_STREQ(e.labelLine, "");
    EXPECT_EQ(e.attachType, ' ');
    EXPECT_EQ(e.valid, 0u);
    EXPECT_EQ(e.unitsTotal, 0u);
    // Without a drive the removable request is left out, but the allocation query is still made; a
    // failed removable request, tested further down, has the opposite effect.
    EXPECT_EQ(system.ioctlCalls['E'], 0);
    EXPECT_EQ(system.allocCalls['E'], 1);
}

TEST_F(WindowedProbe, RemovableMedium)
{
    // The answer is inverted on its way into the record: 0 from the request becomes removable = 1.
    system.drives['F'] = FakeDrive{.removableAnswer = 0};
    run();
    EXPECT_EQ(drive('F').removable, 1);
    EXPECT_EQ(drive('F').valid, 1u);
}

TEST_F(WindowedProbe, CdByName)
{
    // The expected marks fit a case-sensitive comparison of the first four characters, not a plain
    // prefix test. "CDFS2" matches "CDFS" over four characters, while the entry "CDF" does not
    // match "CDFS", because it ends where the other still has its S.
    struct Case {
        const char* cdName;
        const char* fsName;
        std::uint32_t isCD;
    };
    const Case cases[] = {
        {"CDFS", "CDFS", 1}, {"CDFS", "CDFS2", 1}, {"CDFS", "CDF", 0}, {"CDFS", "cdfs", 0},
        {"CDFS", "", 0},     {"CDF", "CDF", 1},    {"CDF", "CDFS", 0}, {"CDFS", "JFS", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.cdName) + " / " + each.fsName);
        // The survey was built before this write, so the case with the entry "CDF" passes only if
        // the entry is read anew on each run.
        std::strcpy(table->entry(46), each.cdName);
        system.drives['G'] = FakeDrive{.fsdName = each.fsName};
        run();
        EXPECT_EQ(drive('G').isCD, each.isCD);
    }
}

TEST_F(WindowedProbe, CdBySectorSize)
{
    // The name does not match the table's entry, so the mark has to come from the 2048 bytes per
    // sector.
    system.drives['G'] = FakeDrive{.fsdName = "ISO9660", .allocation = {0, 1, 300'000, 0, 2048}};
    run();
    EXPECT_EQ(drive('G').isCD, 1u);
    EXPECT_EQ(drive('G').bytesPerSector, 2048u);
}

TEST_F(WindowedProbe, CdMarkDoesNotOutliveTheLetter)
{
    system.drives['G'] = FakeDrive{.fsdName = "CDFS", .allocation = {0, 1, 300'000, 0, 2048}};
    run();
    ASSERT_EQ(drive('G').isCD, 1u);
    // The same letter now answers as a remote drive. The record is reused, so the mark has to be
    // reset, not just set when a CD is found.
    system.drives['G'] = FakeDrive{.iType = FSAT_REMOTEDRV, .fsdName = "NFS", .attachData = "nas:/cd"};
    run();
    EXPECT_EQ(drive('G').isCD, 0u);
    EXPECT_EQ(drive('G').attachType, 'R');
}

TEST_F(WindowedProbe, ValidDriveThatStopsAnswering)
{
    // The two values have only bit 63 or bit 62 set, so they show up in the high halves alone, as
    // 0x80000000 and 0x40000000. A survey that dropped the upper 32 bits would report 0.
    system.drives['H'] = FakeDrive{.exactBytes = std::pair{std::uint64_t{1} << 63, std::uint64_t{1} << 62}};
    run();
    ASSERT_EQ(drive('H').valid, 1u);
    EXPECT_EQ(drive('H').exactKnown, 1u);
    EXPECT_EQ(drive('H').exactTotal.high, 0x80000000u);
    EXPECT_EQ(drive('H').exactFree.high, 0x40000000u);
    // Only the allocation query fails now; the figures of the first run must be zeroed rather than
    // left beside valid = 0.
    system.drives['H'].allocResult = ERROR_NOT_READY;
    run();
    const DriveRecord& h = drive('H');
    EXPECT_EQ(h.valid, 0u);
    EXPECT_EQ(h.sectorsPerUnit, 0u);
    EXPECT_EQ(h.bytesPerSector, 0u);
    EXPECT_EQ(h.unitsTotal, 0u);
    EXPECT_EQ(h.unitsAvailable, 0u);
    EXPECT_EQ(h.exactKnown, 0u);
    EXPECT_EQ(h.exactTotal.high, 0u);
}

// A system that gives only the FSALLOCATE leaves the byte counts unknown, even where the
// survey before had them.
TEST_F(WindowedProbe, AnswerWithoutByteCountsLeavesThemUnknown)
{
    system.drives['H'] = FakeDrive{.exactBytes = std::pair{std::uint64_t{5000}, std::uint64_t{1}}};
    run();
    ASSERT_EQ(drive('H').exactKnown, 1u);
    // Only the byte counts are taken away. The drive stays valid and its unit count is still
    // filled, so exactKnown has to be cleared on its own.
    system.drives['H'].exactBytes.reset();
    run();
    EXPECT_EQ(drive('H').valid, 1u);
    EXPECT_EQ(drive('H').exactKnown, 0u);
    EXPECT_EQ(drive('H').unitsTotal, 1000u);
}

TEST_F(WindowedProbe, FailedRemovableRequestSkipsTheAllocationQuery)
{
    system.drives['J'] = FakeDrive{.ioctlResult = ERROR_INVALID_FUNCTION};
    // The second pass shows that the failure is not remembered: the request is made again, and the
    // allocation query is skipped again.
    for (int pass = 1; pass <= 2; ++pass) {
        run();
        EXPECT_EQ(drive('J').valid, 0u);
        EXPECT_EQ(system.ioctlCalls['J'], pass);
        EXPECT_EQ(system.allocCalls['J'], 0);
    }
}

// Builds an attach reply byte by byte: four USHORTs, 8 bytes in all, then fill up to size, which
// must be at least 8. The lengths are written as given, even when they point beyond the buffer.
std::vector<UCHAR> rawReply(USHORT iType, USHORT cbName, USHORT cbFSDName, std::size_t size, UCHAR fill)
{
    std::vector<UCHAR> reply(size, fill);
    const USHORT header[4] = {iType, cbName, cbFSDName, 0};
    std::memcpy(reply.data(), header, sizeof header);
    return reply;
}

TEST_F(WindowedProbe, RepliesThatDoNotFitStayInsideTheirFields)
{
    struct Case {
        const char* what;
        std::vector<UCHAR> reply;
        std::string fsName;
        std::string labelLine;
    };
    // Texts follow the header, each with a NUL after it. A first name of 1011 bytes puts the
    // second at 8 + 1011 + 1 = 1020, so "abcd" takes the last four bytes and its NUL would lie
    // outside the 1024.
    std::vector<UCHAR> nearEnd = rawReply(FSAT_REMOTEDRV, 1011, 4, 1024, 0);
    std::memcpy(&nearEnd[1020], "abcd", 4);
    // With lengths 2 and 3 the attach data starts at 8 + 3 + 4 = 15. The 600 bytes written there
    // end at a zero from the fill, and 254 of them are expected to be kept.
    std::vector<UCHAR> longData = rawReply(FSAT_REMOTEDRV, 2, 3, 1024, 0);
    std::memset(&longData[15], 'd', 600);
    std::vector<UCHAR> splitAtTheEnd = longData;
    std::memcpy(&splitAtTheEnd[15 + 253], "\xC3\x84", 2); // Ä across the field's last place
    const Case cases[] = {
        {"name lengths beyond the buffer", rawReply(FSAT_REMOTEDRV, 0xFFFF, 0xFFFF, 1024, 'x'), "", ""},
        {"no NUL anywhere", rawReply(FSAT_REMOTEDRV, 2, 0xFFFF, 1024, 'x'), std::string(254, 'x'), ""},
        {"text running into the buffer's end", nearEnd, "abcd", ""},
        {"attach data longer than a field", longData, "", std::string(254, 'd')},
        {"a cut that would split a character", splitAtTheEnd, "", std::string(253, 'd')},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        system.drives['K'] = FakeDrive{.rawAttach = each.reply};
        run();
        EXPECT_EQ(std::string(drive('K').fsName), each.fsName);
        EXPECT_EQ(std::string(drive('K').labelLine), each.labelLine);
        EXPECT_EQ(drive('K').attachType, 'R');
    }
}

TEST_F(WindowedProbe, NoRecordAtAllProbesNothing)
{
    // With no record to write into, no letter may be probed, though the error mode is still set.
    // The run after allow(24) shows that the same survey recovers and builds its whole list.
    RecordBudget budget(0);
    run();
    EXPECT_EQ(survey.firstRecord, nullptr);
    EXPECT_EQ(survey.lastRecord, nullptr);
    EXPECT_TRUE(system.attachCalls.empty());
    EXPECT_EQ(system.errorModes.size(), 1u);

    RecordBudget::allow(24);
    run();
    EXPECT_EQ(records().size(), 24u);
}

TEST_F(WindowedProbe, RunningOutOfRecordsProbesIntoTheLastOne)
{
    system.drives['F'] = FakeDrive{.label = "FIFTH"};
    system.drives['Z'] = FakeDrive{.iType = FSAT_REMOTEDRV, .fsdName = "NFS", .attachData = "nas:/z"};
    // C, D and E get records of their own. The fourth then serves every letter from F on, so it
    // ends up holding Z, while Y was still asked.
    RecordBudget budget(4);
    run();
    std::vector<DriveRecord*> list = records();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2]->letter, 'E');
    EXPECT_EQ(list[3]->letter, 'Z');
    EXPECT_STREQ(list[3]->labelLine, "nas:/z");
    EXPECT_EQ(survey.lastRecord, list[3]);
    EXPECT_EQ(system.attachCalls['Y'], 1);

    // Twenty more records complete the four to 24. The fourth must turn back from Z to F, with F's
    // own label.
    RecordBudget::allow(20);
    run();
    list = records();
    ASSERT_EQ(list.size(), 24u);
    EXPECT_EQ(drive('F').letter, 'F');
    EXPECT_STREQ(drive('F').labelLine, "FIFTH");
    EXPECT_EQ(drive('Z').letter, 'Z');
}

} // namespace
} // namespace kestra
