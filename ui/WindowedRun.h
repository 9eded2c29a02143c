#pragma once

#include "report/ByteMath.h"
#include "survey/ControlProgram.h"
#include "survey/WindowedSurvey.h"
#include "ui/MountPointLookup.h"

namespace kestra {

// The windowed edition's life with the window system: connect, load the icon, run the main
// dialog until Quit, then release the icon, the message queue and the anchor block. The
// objects are reachable by the dialog procedures (windowedProcess) while it runs. The report
// list's tooltips name mount points from mountPoints, or else from the control program when it
// answers them too; without either there are none.
void runWindowedEdition(WindowedSurvey& survey, const ByteMath& math, ControlProgram& controlProgram,
    const MountPointLookup* mountPoints = nullptr);

} // namespace kestra
