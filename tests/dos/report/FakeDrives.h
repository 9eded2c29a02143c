#pragma once

#include "app/MessageTable.h"
#include "app/StoredTables.h"
#include "dos/DosSurvey.h"
#include "report/ByteMath.h"
#include "survey/Totals.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kestra::testing {

// One drive as the probe would leave its record.
struct FakeDrive {
    char letter;
    char attachType;
    std::string fsName;
    std::string labelLine;
    std::uint32_t sectorsPerUnit;
    std::uint32_t bytesPerSector;
    std::uint32_t unitsTotal;
    std::uint32_t unitsAvailable;
    std::uint8_t removable = 0;
    std::uint32_t isCD = 0;
};

// The options a run was given.
struct FakeOptions {
    char unitOption = 0;
    char includeAllOption = 0;
    char sameListOption = 0;
    std::uint16_t textOnlyOption = 1;
};

// The text edition's survey with its real message table, records C: to Z: as a survey leaves
// them (the fake drives valid, every other letter not), and the totals computed.
struct FakeSurvey {
    FakeSurvey(const std::vector<FakeDrive>& drives, FakeOptions options)
    {
        survey.unitOption = options.unitOption;
        survey.includeAllOption = options.includeAllOption;
        survey.sameListOption = options.sameListOption;
        survey.textOnlyOption = options.textOnlyOption;
        for (char letter = 'C'; letter <= 'Z'; ++letter) {
            DriveRecord* record = survey.createRecord();
            record->letter = letter;
            record->attachType = ' ';
        }
        for (const FakeDrive& drive : drives) {
            DriveRecord& record = recordOf(drive.letter);
            record.valid = 1;
            record.attachType = drive.attachType;
            std::strncpy(record.fsName, drive.fsName.c_str(), textFieldSize - 1);
            std::strncpy(record.labelLine, drive.labelLine.c_str(), textFieldSize - 1);
            record.sectorsPerUnit = drive.sectorsPerUnit;
            record.bytesPerSector = drive.bytesPerSector;
            record.unitsTotal = drive.unitsTotal;
            record.unitsAvailable = drive.unitsAvailable;
            record.removable = drive.removable;
            record.isCD = drive.isCD;
        }
        computeTotals(math, survey);
    }

    DriveRecord& recordOf(char letter)
    {
        DriveRecord* record = survey.firstRecord;
        while (record->letter != letter) {
            record = record->next;
        }
        return *record;
    }

    std::unique_ptr<MessageTable> table = std::make_unique<MessageTable>(textEditionStoredTable);
    DosSurvey survey{*table};
    ByteMath math;
};

} // namespace kestra::testing
