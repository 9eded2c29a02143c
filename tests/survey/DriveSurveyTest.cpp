/*
 * Checks how DriveSurvey starts out, how it links new records into its list, and what happens when
 * a record cannot be created. The tests read the survey's public fields directly. RecordBudget
 * swaps the record allocator for one that runs out after a set number of records, and puts the
 * former one back at the end of its scope, so one test's shortage does not reach the next.
 */
#include "survey/DriveSurvey.h"

#include "tests/support/EmptyTable.h"
#include "tests/support/RecordBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace kestra {
namespace {

using testing::makeEmptyTable;
using testing::RecordBudget;

bool isBlank(const char (&field)[textFieldSize])
{
    // Looks at the whole array, not just the first character, so bytes left behind a terminator
    // are found as well.
    return std::all_of(std::begin(field), std::end(field), [](char c) { return c == 0; });
}

TEST(DriveSurvey, StartsEmptyWithZeroedScratch)
{
    auto table = makeEmptyTable();
    DriveSurvey survey(*table, windowedName);

    EXPECT_EQ(survey.firstRecord, nullptr);
    EXPECT_EQ(survey.lastRecord, nullptr);
    EXPECT_EQ(survey.unitOption, 0);
    EXPECT_EQ(survey.includeAllOption, 0);
    EXPECT_EQ(survey.sameListOption, 0);
    EXPECT_EQ(survey.remoteCount, 0);
    EXPECT_EQ(survey.removableAnswer, 0);
    for (const ByteCount* total : {&survey.grandTotal, &survey.grandFree, &survey.localTotal, &survey.localFree,
                                   &survey.remoteTotal, &survey.remoteFree}) {
        EXPECT_EQ(total->high, 0u);
        EXPECT_EQ(total->low, 0u);
    }
    ASSERT_NE(survey.scratch, nullptr);
    // The survey refers to the caller's table and holds no copy, so the table has to outlive it.
    EXPECT_EQ(&survey.messages, table.get());
}

TEST(DriveSurvey, NewRecordIsClearedAndAppended)
{
    auto table = makeEmptyTable();
    DriveSurvey survey(*table, windowedName);

    DriveRecord* first = survey.createRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(survey.firstRecord, first);
    EXPECT_EQ(survey.lastRecord, first);
    EXPECT_EQ(first->valid, 0u);
    EXPECT_EQ(first->isCD, 0u);
    // Unlike the fields around it, removable starts at 1, so zeroing the record is not enough.
    EXPECT_EQ(first->removable, 1);
    EXPECT_EQ(first->attachType, 0);
    EXPECT_TRUE(isBlank(first->fsName));
    EXPECT_TRUE(isBlank(first->labelLine));
    EXPECT_EQ(first->unitsTotal, 0u);
    EXPECT_EQ(first->next, nullptr);

    DriveRecord* second = survey.createRecord();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(survey.firstRecord, first);
    // The first record stays at the head, and the new one is reached through its next pointer.
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(survey.lastRecord, second);
}

TEST(DriveSurvey, ExhaustedMemoryLeavesTheListAsItWas)
{
    auto table = makeEmptyTable();
    DriveSurvey survey(*table, windowedName);
    // One record is allowed: the first createRecord uses it up and the second gets nullptr.
    RecordBudget budget(1);

    DriveRecord* only = survey.createRecord();
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(survey.createRecord(), nullptr);
    EXPECT_EQ(survey.firstRecord, only);
    EXPECT_EQ(survey.lastRecord, only);
    EXPECT_EQ(only->next, nullptr);
}

TEST(DriveSurvey, HeapAllocatorComesBackAfterABudget)
{
    {
        RecordBudget budget(0);
        EXPECT_EQ(allocateRecord(), nullptr);
    }
    // The budget's scope has ended, so this request reaches the restored allocator.
    DriveRecord* record = allocateRecord();
    ASSERT_NE(record, nullptr);
    // No survey list holds this record, so the test deletes it itself.
    delete record;
}

} // namespace
} // namespace kestra
