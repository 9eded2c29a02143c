#pragma once

#include "survey/DriveIndex.h"
#include "survey/DriveSurvey.h"

#include <cstdint>

namespace kestra {

// Hands each drive index from C: to Z: with its record to probeDrive(index, record), in
// letter order, creating the records on the first walk; every later walk reuses them.
template <typename ProbeDrive>
void probeEachDrive(DriveSurvey& survey, ProbeDrive probeDrive)
{
    // Without even one record there is nowhere to probe into; the next survey tries again.
    if (survey.firstRecord == nullptr && survey.createRecord() == nullptr) {
        return;
    }
    survey.lastRecord = survey.firstRecord;
    for (std::uint32_t index = firstDriveIndex; index <= lastDriveIndex; ++index) {
        DriveRecord& record = *survey.lastRecord;
        probeDrive(index, record);
        if (record.next != nullptr) {
            survey.lastRecord = record.next;
        } else if (index != lastDriveIndex) {
            // Appended, it becomes lastRecord; when memory is exhausted it is not, and the
            // remaining drives are probed into this record.
            survey.createRecord();
        }
    }
}

} // namespace kestra
