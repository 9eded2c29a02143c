#pragma once

#include "platform/pm/PmTypes.h"
#include "report/ByteMath.h"
#include "survey/ControlProgram.h"
#include "survey/WindowedSurvey.h"
#include "ui/MountPointLookup.h"

namespace kestra {

// The process-wide objects the dialog procedures reach. Start-up sets them before it runs the
// main dialog and clears them once the dialog is gone.
struct WindowedProcess {
    WindowedSurvey* survey = nullptr;
    const ByteMath* math = nullptr;
    ControlProgram* controlProgram = nullptr;
    pm::HPOINTER icon = pm::NULLHANDLE;
    const MountPointLookup* mountPoints = nullptr; // may be none: the report list has no tooltips then
};

WindowedProcess& windowedProcess();

} // namespace kestra
