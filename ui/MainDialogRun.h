#pragma once

#include "report/ByteMath.h"
#include "survey/ControlProgram.h"
#include "survey/WindowedSurvey.h"
#include "ui/MountPointLookup.h"

namespace kestra {

// The main dialog from the program's resources to the last object released, on objects of the
// caller's, which must outlive the call. Without mountPoints the report list has no tooltips.
void runMainDialog(WindowedSurvey& survey, const ByteMath& math, ControlProgram& controlProgram,
                   const MountPointLookup* mountPoints);

} // namespace kestra
