#include "survey/Totals.h"

#include "tests/support/ByteCounts.h"
#include "tests/support/EmptyTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kestra {
namespace {

// Widens the high half before the shift, since shifting a 32-bit value by 32 bits is undefined.
// For example, 61,440,000,000 is high 14 and low 1,310,457,856.
std::uint64_t wide(const ByteCount& value)
{
    return (std::uint64_t{value.high} << 32) | value.low;
}

// A drive as the probe leaves it. Figures: units of `sectors` sectors of `sectorBytes`.
struct Drive {
    char letter;
    char attach = 'L';
    std::uint32_t unitsTotal = 1000;
    std::uint32_t unitsAvailable = 100;
    std::uint32_t valid = 1;
    std::uint8_t removable = 0;
    std::uint32_t isCD = 0;
    std::uint32_t sectors = 1;
    std::uint32_t sectorBytes = 512;
    // The file system's own byte counts, where the probe has them.
    std::optional<std::uint64_t> exactTotal = std::nullopt;
    std::uint64_t exactFree = 0;
};

DriveRecord* addDrive(DriveSurvey& survey, const Drive& drive)
{
    DriveRecord* record = survey.createRecord();
    if (record != nullptr) {
        record->letter = drive.letter;
        record->attachType = drive.attach;
        record->valid = drive.valid;
        record->removable = drive.removable;
        record->isCD = drive.isCD;
        record->sectorsPerUnit = drive.sectors;
        record->bytesPerSector = drive.sectorBytes;
        record->unitsTotal = drive.unitsTotal;
        record->unitsAvailable = drive.unitsAvailable;
        record->exactKnown = drive.exactTotal ? 1 : 0;
        record->exactTotal = testing::fromNative(drive.exactTotal.value_or(0));
        record->exactFree = testing::fromNative(drive.exactFree);
    }
    return record;
}

class Totals : public ::testing::Test {
protected:
    // An ASSERT in a helper leaves only the helper, so after a failed creation the test body still
    // goes on with the drives added so far.
    void build(std::initializer_list<Drive> drives)
    {
        for (const Drive& drive : drives) {
            ASSERT_NE(addDrive(survey, drive), nullptr);
        }
    }

    DriveRecord& record(char letter)
    {
        for (DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
            if (each->letter == letter) {
                return *each;
            }
        }
        throw std::logic_error("no such drive");
    }

    // The marks are stored in every record, not just in the winner's, so the whole list is
    // checked; 0 means that no drive earned the mark.
    void expectMarks(char total, char free)
    {
        for (DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
            EXPECT_EQ(each->maxTotalLetter, total) << each->letter;
            EXPECT_EQ(each->maxFreeLetter, free) << each->letter;
        }
    }

    void run() { computeTotals(math, survey); }

    // Declared before survey, which is constructed from *table: members are built in declaration
    // order and destroyed in reverse.
    std::unique_ptr<MessageTable> table = testing::makeEmptyTable();
    DriveSurvey survey{*table, windowedName};
    ByteMath math;
};

TEST_F(Totals, LargeDriveNeedsTheHighWord)
{
    build({{.letter = 'C', .unitsTotal = 30'000'000, .unitsAvailable = 0, .sectors = 4}});
    run();
    EXPECT_EQ(wide(record('C').totalBytes), 61'440'000'000u);
    EXPECT_EQ(wide(survey.localTotal), 61'440'000'000u);
    EXPECT_EQ(wide(survey.grandTotal), 61'440'000'000u);
}

TEST_F(Totals, LocalAndRemoteSumsAndGrandTotals)
{
    build({{.letter = 'C', .unitsTotal = 1000, .unitsAvailable = 10},
           {.letter = 'D', .unitsTotal = 3000, .unitsAvailable = 20},
           {.letter = 'N', .attach = 'R', .unitsTotal = 500, .unitsAvailable = 50},
           {.letter = 'O', .attach = ' ', .unitsTotal = 100, .unitsAvailable = 1}});
    run();
    EXPECT_EQ(wide(survey.localTotal), 4000u * 512);
    EXPECT_EQ(wide(survey.localFree), 30u * 512);
    EXPECT_EQ(wide(survey.remoteTotal), 600u * 512);
    EXPECT_EQ(wide(survey.remoteFree), 51u * 512);
    EXPECT_EQ(wide(survey.grandTotal), 4600u * 512);
    EXPECT_EQ(wide(survey.grandFree), 81u * 512);
    // Only local drives compete for the marks: N has 50 free units against 20 on D, yet D keeps
    // both.
    expectMarks('D', 'D');
    // A blank attach type is summed as remote but only R drives are counted as remote.
    EXPECT_EQ(survey.remoteCount, 1);
    EXPECT_EQ(survey.sameListOption, 0);
}

TEST_F(Totals, TiesKeepTheFirstLetter)
{
    build({{.letter = 'C', .unitsTotal = 800, .unitsAvailable = 300},
           {.letter = 'D', .unitsTotal = 800, .unitsAvailable = 300}});
    run();
    // A later drive needs strictly more to take a mark over, so with equal figures C stays.
    expectMarks('C', 'C');
}

TEST_F(Totals, MarksGoToDifferentDrives)
{
    build({{.letter = 'C', .unitsTotal = 900, .unitsAvailable = 10},
           {.letter = 'E', .unitsTotal = 500, .unitsAvailable = 400}});
    run();
    expectMarks('C', 'E');
}

TEST_F(Totals, FullDriveNeverTakesTheFreeMark)
{
    build({{.letter = 'C', .unitsTotal = 900, .unitsAvailable = 0}});
    run();
    // Zero free bytes do not earn the free mark, even when no other drive competes for it.
    expectMarks('C', 0);
}

// The drive gets its own byte figures but adds nothing to the grand sums and takes no mark. The CD
// with 2048-byte sectors, for instance, must still show 1000 x 2048 = 2,048,000 bytes.
TEST_F(Totals, ListedButNeverCounted)
{
    struct Case {
        const char* what;
        Drive drive;
    };
    const Case cases[] = {
        {"CD by name", {.letter = 'E', .isCD = 1}},
        {"CD by 2048-byte sectors", {.letter = 'E', .isCD = 1, .sectorBytes = 2048}},
        {"removable medium", {.letter = 'E', .removable = 1}},
        {"no capacity", {.letter = 'E', .unitsTotal = 0, .unitsAvailable = 0}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // A fresh survey for each case, since a record added for one would still be in the list
        // for the next.
        auto ownTable = testing::makeEmptyTable();
        DriveSurvey own(*ownTable, windowedName);
        own.includeAllOption = 'A';
        DriveRecord* drive = addDrive(own, each.drive);
        ASSERT_NE(drive, nullptr);

        computeTotals(math, own);

        const std::uint64_t unit = std::uint64_t{each.drive.sectors} * each.drive.sectorBytes;
        EXPECT_EQ(wide(drive->totalBytes), each.drive.unitsTotal * unit);
        EXPECT_EQ(wide(drive->freeBytes), each.drive.unitsAvailable * unit);
        EXPECT_EQ(wide(own.grandTotal), 0u);
        EXPECT_EQ(wide(own.grandFree), 0u);
        EXPECT_EQ(drive->maxTotalLetter, 0);
        EXPECT_EQ(drive->maxFreeLetter, 0);
    }
}

TEST_F(Totals, OnlyRemoteDrives)
{
    build({{.letter = 'M', .attach = 'R', .unitsTotal = 700, .unitsAvailable = 70},
           {.letter = 'N', .attach = 'R', .unitsTotal = 300, .unitsAvailable = 30}});
    run();
    EXPECT_EQ(wide(survey.localTotal), 0u);
    EXPECT_EQ(wide(survey.localFree), 0u);
    EXPECT_EQ(wide(survey.grandTotal), wide(survey.remoteTotal));
    EXPECT_EQ(wide(survey.grandFree), wide(survey.remoteFree));
    EXPECT_EQ(wide(survey.remoteTotal), 1000u * 512);
    expectMarks(0, 0);
    EXPECT_EQ(survey.remoteCount, 2);
    EXPECT_EQ(survey.sameListOption, 0);
}

TEST_F(Totals, NoValidDrive)
{
    build({{.letter = 'C', .valid = 0}, {.letter = 'D', .attach = 'R', .valid = 0}});
    record('C').totalBytes = ByteCount{7, 7};
    run();
    for (const ByteCount* total : {&survey.grandTotal, &survey.grandFree, &survey.localTotal, &survey.localFree,
                                   &survey.remoteTotal, &survey.remoteFree}) {
        EXPECT_EQ(wide(*total), 0u);
    }
    expectMarks(0, 0);
    EXPECT_EQ(survey.remoteCount, 0);
    // With no remote drive counted, the pass sets the option to S; a first pass that counts 1 or 2
    // leaves it 0.
    EXPECT_EQ(survey.sameListOption, 'S');
    // Nothing reads the figures of an invalid drive, so they are left alone.
    EXPECT_EQ(wide(record('C').totalBytes), (std::uint64_t{7} << 32) | 7);
}

TEST_F(Totals, RemoteCdIsNotARemoteDrive)
{
    build({{.letter = 'C'}, {.letter = 'R', .attach = 'R', .isCD = 1}});
    run();
    EXPECT_EQ(survey.remoteCount, 0);
    EXPECT_EQ(survey.sameListOption, 'S');
}

// P counts although it is removable, which would keep it out of the sums. Q is invalid, R has no
// units and S is a CD, so they do not count.
TEST_F(Totals, RemoteCountSeesEveryValidRemoteWithUnits)
{
    build({{.letter = 'P', .attach = 'R', .removable = 1},
           {.letter = 'Q', .attach = 'R', .valid = 0},
           {.letter = 'R', .attach = 'R', .unitsTotal = 0},
           {.letter = 'S', .attach = 'R', .isCD = 1}});
    run();
    EXPECT_EQ(survey.remoteCount, 1);
    EXPECT_EQ(survey.sameListOption, 0);
}

TEST_F(Totals, BytesPerUnitWrapsAt32Bits)
{
    build({{.letter = 'C', .unitsTotal = 3, .unitsAvailable = 1, .sectors = 0x10000, .sectorBytes = 0x10001}});
    run();
    // 0x10000 x 0x10001 is 0x100010000, whose low 32 bits are 0x10000. Three units of 65,536 bytes
    // therefore give 196,608.
    EXPECT_EQ(wide(record('C').totalBytes), 3u * 0x10000u);
}

TEST_F(Totals, EveryPassStartsFromZero)
{
    build({{.letter = 'C', .unitsTotal = 30'000'000, .unitsAvailable = 123, .sectors = 4},
           {.letter = 'D', .unitsTotal = 5000, .unitsAvailable = 4000},
           {.letter = 'N', .attach = 'R'}});
    run();
    const ByteCount grandTotal = survey.grandTotal;
    const ByteCount grandFree = survey.grandFree;
    for (int pass = 0; pass < 3; ++pass) {
        run();
        EXPECT_EQ(wide(survey.grandTotal), wide(grandTotal));
        EXPECT_EQ(wide(survey.grandFree), wide(grandFree));
        EXPECT_EQ(survey.remoteCount, 1);
        expectMarks('C', 'D');
    }

    // Only remote N is left valid, so marks and local sums from the earlier passes would show here
    // if a pass did not clear them.
    record('C').valid = 0;
    record('D').valid = 0;
    run();
    expectMarks(0, 0);
    EXPECT_EQ(wide(survey.localTotal), 0u);
}

TEST_F(Totals, SingleListIsChosenAgainAtEveryPassWhileTheOptionsOneStays)
{
    build({{.letter = 'C'}});
    run();
    ASSERT_EQ(survey.sameListOption, 'S');
    DriveRecord* remote = addDrive(survey, {.letter = 'N', .attach = 'R'});
    ASSERT_NE(remote, nullptr);
    run();
    EXPECT_EQ(survey.remoteCount, 1);
    EXPECT_EQ(survey.sameListOption, 0) << "the share that returns brings the two lists back";
    remote->valid = 0;
    run();
    EXPECT_EQ(survey.sameListOption, 'S');
    remote->valid = 1;
    run();
    EXPECT_EQ(survey.sameListOption, 0);
}

TEST_F(Totals, ASingleListFromTheOptionsStaysWithRemoteDrives)
{
    build({{.letter = 'C'}, {.letter = 'N', .attach = 'R'}});
    survey.sameListOption = 'S';
    run();
    EXPECT_EQ(survey.sameListOption, 'S');
    run();
    EXPECT_EQ(survey.sameListOption, 'S');
}

constexpr std::uint64_t largest = 0xFFFFFFFFFFFFFFFFULL;

struct ExactCase {
    const char* name;
    std::vector<Drive> drives;
    std::uint64_t localTotal;
    std::uint64_t localFree;
    std::uint64_t remoteTotal;
    std::uint64_t remoteFree;
    std::uint8_t capped;
};

// The file system's byte counts where the probe has them, free never above the capacity, and
// sums that stop at 2^64 - 1 instead of wrapping below their drives.
TEST_F(Totals, ExactCountsAndSumsThatStopAtTheLargest)
{
    const std::uint64_t half = std::uint64_t{1} << 63;
    const ExactCase cases[] = {
        {"exact counts in place of the four figures",
         {{.letter = 'C', .exactTotal = 1000001, .exactFree = 999}},
         1000001,
         999,
         0,
         0,
         0},
        {"free space above the capacity is the capacity",
         {{.letter = 'C', .exactTotal = 5000, .exactFree = 7000},
          {.letter = 'D', .unitsTotal = 10, .unitsAvailable = 20}},
         5000 + 10 * 512,
         5000 + 10 * 512,
         0,
         0,
         0},
        {"2^63 one-byte blocks with 2^62 free, and 2^64 - 1 blocks",
         {{.letter = 'N', .attach = 'R', .exactTotal = half, .exactFree = half / 2},
          {.letter = 'O', .attach = 'R', .exactTotal = largest, .exactFree = 0}},
         0,
         0,
         largest,
         half / 2,
         1},
        {"a remote total above each of its drives",
         {{.letter = 'N', .attach = 'R', .exactTotal = half, .exactFree = 1},
          {.letter = 'O', .attach = 'R', .exactTotal = half / 2, .exactFree = 2}},
         0,
         0,
         half + half / 2,
         3,
         0},
        {"the grand total stops where local and remote together pass it",
         {{.letter = 'C', .exactTotal = half, .exactFree = half},
          {.letter = 'N', .attach = 'R', .exactTotal = half, .exactFree = 0}},
         half,
         half,
         half,
         0,
         1},
        {"a left-out drive takes no part",
         {{.letter = 'C', .removable = 1, .exactTotal = largest, .exactFree = largest},
          {.letter = 'D', .exactTotal = largest, .exactFree = 5}},
         largest,
         5,
         0,
         0,
         0},
    };
    for (const ExactCase& c : cases) {
        std::unique_ptr<MessageTable> texts = testing::makeEmptyTable();
        DriveSurvey each{*texts, windowedName};
        for (const Drive& drive : c.drives) {
            ASSERT_NE(addDrive(each, drive), nullptr) << c.name;
        }
        computeTotals(math, each);
        EXPECT_EQ(wide(each.localTotal), c.localTotal) << c.name;
        EXPECT_EQ(wide(each.localFree), c.localFree) << c.name;
        EXPECT_EQ(wide(each.remoteTotal), c.remoteTotal) << c.name;
        EXPECT_EQ(wide(each.remoteFree), c.remoteFree) << c.name;
        const std::uint64_t grandTotal = c.localTotal > largest - c.remoteTotal ? largest
                                                                                : c.localTotal + c.remoteTotal;
        EXPECT_EQ(wide(each.grandTotal), grandTotal) << c.name;
        EXPECT_EQ(each.totalsCapped, c.capped) << c.name;
        for (DriveRecord* record = each.firstRecord; record != nullptr; record = record->next) {
            EXPECT_LE(wide(record->freeBytes), wide(record->totalBytes)) << c.name << " " << record->letter;
        }
    }
}

TEST_F(Totals, ExactCountsOfADriveAreItsFigures)
{
    build({{.letter = 'C', .unitsTotal = 4294967295U, .unitsAvailable = 1, .exactTotal = largest, .exactFree = 12345}});
    run();
    EXPECT_EQ(wide(record('C').totalBytes), largest);
    EXPECT_EQ(wide(record('C').freeBytes), 12345u);
    expectMarks('C', 'C');
    EXPECT_EQ(survey.totalsCapped, 0);
}

} // namespace
} // namespace kestra
