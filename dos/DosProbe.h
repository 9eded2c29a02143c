#pragma once

#include "dos/DosServices.h"
#include "dos/DosSurvey.h"
#include "survey/DriveRecord.h"

#include <cstdint>

namespace kestra {

// Probes C: (index 2) to Z: (index 25) into the survey's records through the DOS services,
// creating the records on the first call.
void surveyDrives(DosSurvey& survey, DosServices& dos);

// Existence and attach type, letter, file-system name and label line. Always 0.
std::uint32_t probeAttach(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record);

// removableAnswer and removable. 1 when DOS calls the drive invalid, else 0.
std::uint32_t probeRemovable(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record);

// The four allocation figures and the CD test. 0 when a free space query answered, else 1.
std::uint32_t probeAllocation(DosSurvey& survey, DosServices& dos, unsigned driveIndex, DriveRecord& record);

} // namespace kestra
