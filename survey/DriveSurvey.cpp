/*
 * Sets up and tears down the state of a survey: cleared totals and options, the decoded message
 * table, and a linked list of drive records that it owns along with scratch.
 */
#include "survey/DriveSurvey.h"

#include "survey/RecordAllocator.h"

#include "report/ReportLayout.h"

namespace kestra {

static_assert(ReportSurvey<DriveSurvey>, "the windowed report reads this survey");

// messages is a reference, so table must outlive the survey.
DriveSurvey::DriveSurvey(MessageTable& table, std::string_view programName)
    : messages(table)
{
    grandTotal = ByteCount{};
    grandFree = ByteCount{};
    localTotal = ByteCount{};
    localFree = ByteCount{};
    remoteTotal = ByteCount{};
    remoteFree = ByteCount{};
    firstRecord = nullptr;
    lastRecord = nullptr;
    unitOption = 0;
    includeAllOption = 0;
    sameListOption = 0;
    remoteCount = 0;
    totalsCapped = 0;
    removableAnswer = 0;
    // The decoder copies each stored text into scratch, so the block must exist first.
    scratch = new char[scratchSize]();
    decodeMessageTable(messages, scratch, programName);
}

DriveSurvey::~DriveSurvey()
{
    DriveRecord* record = firstRecord;
    while (record != nullptr) {
        // next is read before the delete, since the record is gone afterwards.
        DriveRecord* following = record->next;
        delete record;
        record = following;
    }
    delete[] scratch;
}

DriveRecord* DriveSurvey::createRecord()
{
    DriveRecord* record = allocateRecord();
    if (record == nullptr) {
        return nullptr;
    }
    *record = DriveRecord{};
    // lastRecord must be the list's end here: probeEachDrive also moves it as its cursor, and
    // appending mid-list would cut off the records behind it.
    if (lastRecord == nullptr) {
        firstRecord = record;
    } else {
        lastRecord->next = record;
    }
    lastRecord = record;
    return record;
}

} // namespace kestra
