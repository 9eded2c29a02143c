#pragma once

#include "survey/ControlProgram.h"
#include "survey/DriveSurvey.h"

#include <cstdint>

namespace kestra {

inline constexpr std::size_t attachBufferSize = 1024;

// The windowed edition's survey: the core plus the probe's work area and the main dialog.
class WindowedSurvey : public DriveSurvey {
public:
    // Decodes the table with the windowed edition's name.
    explicit WindowedSurvey(MessageTable& table);

    // Probes C: to Z: into the drive list, creating the records on the first call.
    void surveyDrives(ControlProgram& system);
    // Always 0.
    APIRET probeAttach(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record);
    // The removable-media request's code; 0 without a request for a drive that is not local.
    APIRET probeRemovable(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record);
    // The allocation query's code.
    APIRET probeAllocation(ControlProgram& system, std::uint32_t driveIndex, DriveRecord& record);

    HFILE ioctlHandle = 0;
    alignas(FSQBUFFER2) UCHAR attachBuffer[attachBufferSize] = {};
    USHORT infoLevel = 0;
    PVOID infoBuffer = nullptr;
    USHORT infoBufferSize = 0;
    USHORT attachLevel = 0;
    std::uintptr_t dialogWindow = 0;
    ULONG attachLength = 0;
    PULONG attachLengthAddress = nullptr;
    UCHAR* attachBufferAddress = nullptr;
};

} // namespace kestra
