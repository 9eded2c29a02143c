/*
 * Clicks the refresh control of the windowed program a thousand times and checks that neither the
 * records nor the heap grow. A counting allocator is in place during the run, and two drive sets
 * alternate so that the report changes each time. The heap is compared between an early refresh
 * and the last, which keeps one-time allocations at the start out of the difference.
 */
#include "survey/RecordAllocator.h"
#include "tests/e2e/endurance/HeapInUse.h"
#include "tests/ui/WindowedHarness.h"

#include <QCoreApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace kestra::testing {
namespace {

constexpr int refreshes = 1000;
// Even, like refreshes, so both heap figures are taken with the same drive set shown.
constexpr int settled = 100;
// Far below what one record, one list line or one report text left behind per refresh
// would add up to over 900 refreshes.
constexpr std::size_t heapTolerance = std::size_t{32} * 1024;

int recordsCreated = 0;

DriveRecord* countingAllocator()
{
    ++recordsCreated;
    return new (std::nothrow) DriveRecord{};
}

// Two drive sets in turn: letters come and go, a remote drive appears, figures change.
std::map<char, ScriptedDrive> drivesFor(int refresh)
{
    if (refresh % 2 == 0) {
        return localDrives(3);
    }
    std::map<char, ScriptedDrive> drives = localDrives(6);
    drives.erase('D');
    ScriptedDrive remote;
    remote.remote = true;
    remote.fsName = "nfs4";
    remote.label = "nas:/export/home";
    remote.mountPoint = "/home";
    remote.units = 5000000;
    remote.unitsAvailable = 1000000;
    drives['K'] = remote;
    return drives;
}

TEST(RefreshEndurance, ThousandRefreshesCreateNoRecordAndKeepTheHeap)
{
    recordsCreated = 0;
    // Exchanged before the run is set up, so that records created at any point of it are counted.
    const RecordAllocator previous = exchangeRecordAllocator(countingAllocator);
    WindowedRun run;
    run.program.drives = drivesFor(0);
    // Stays -1 if the dialog code never runs, which fails the check for 24 below.
    int afterFirstSurvey = -1;
    std::size_t heapAtSettled = 0;
    std::size_t heapAtEnd = 0;
    run.run([&](QDialog& main) {
        afterFirstSurvey = recordsCreated;
        QWidget* refresh = control(main, 102);
        // An ASSERT in here leaves only the lambda; the checks after the run still take place.
        ASSERT_NE(refresh, nullptr);
        for (int count = 1; count <= refreshes; ++count) {
            run.program.drives = drivesFor(count);
            QTest::mouseClick(refresh, Qt::LeftButton);
            QCoreApplication::processEvents();
            if (count == settled) {
                heapAtSettled = heapInUse();
            }
        }
        heapAtEnd = heapInUse();
        EXPECT_EQ(listLines(main).size(), 3) << "the last report shows only the last drive set";
    });
    exchangeRecordAllocator(previous);

    // One survey at the start and one for each click.
    EXPECT_EQ(run.program.surveys, refreshes + 1);
    EXPECT_EQ(afterFirstSurvey, 24) << "the first survey creates C: to Z:";
    EXPECT_EQ(recordsCreated, 24) << "no refresh creates a record";
    int listed = 0;
    for (const DriveRecord* record = run.survey->firstRecord; record != nullptr; record = record->next) {
        ++listed;
    }
    EXPECT_EQ(listed, 24);
    // The tolerance is added, not the figures subtracted: they are unsigned, and a heap that
    // shrank would wrap round to a huge difference.
    EXPECT_LE(heapAtEnd, heapAtSettled + heapTolerance) << "heap after refresh " << settled << ": " << heapAtSettled
                                                        << " bytes, after " << refreshes << ": " << heapAtEnd;
}

} // namespace
} // namespace kestra::testing
