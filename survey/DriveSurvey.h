#pragma once

#include "app/MessageTable.h"
#include "app/OptionFields.h"
#include "report/ByteCount.h"
#include "survey/DriveRecord.h"

#include <cstdint>
#include <string_view>

namespace kestra {

inline constexpr std::size_t scratchSize = 1024;

// The one survey of a run: totals, options, the drive list C: to Z: and the scratch block.
// Construction decodes the edition's message table with scratch as the work area.
class DriveSurvey : public OptionFields {
public:
    DriveSurvey(MessageTable& table, std::string_view programName);
    ~DriveSurvey();
    DriveSurvey(const DriveSurvey&) = delete;
    DriveSurvey& operator=(const DriveSurvey&) = delete;

    // A cleared record appended to the list, or nullptr when memory is exhausted.
    DriveRecord* createRecord();

    ByteCount grandTotal;
    ByteCount grandFree;
    ByteCount localTotal;
    ByteCount localFree;
    ByteCount remoteTotal;
    ByteCount remoteFree;
    std::uint8_t removableAnswer = 0;
    std::uint8_t remoteCount = 0;
    // 1 when a total of the last totals pass stopped at the largest ByteCount: its figures
    // are then no longer exact.
    std::uint8_t totalsCapped = 0;
    char* scratch = nullptr;
    DriveRecord* firstRecord = nullptr;
    DriveRecord* lastRecord = nullptr;
    MessageTable& messages;
};

} // namespace kestra
