#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/PmWin.h"
#include "report/ByteMath.h"
#include "survey/ControlProgram.h"
#include "survey/MountPointLookup.h"
#include "survey/WindowedSurvey.h"
#include "ui/MainDialog.h"
#include "ui/Resources.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"

namespace kestra::testing {

// The main dialog on objects of the caller's, connected and released as start-up does it,
// so a test can script the drives and read the survey afterwards. Without mountPoints the
// report list has no tooltips.
inline void runMainDialog(WindowedSurvey& survey, const ByteMath& math, ControlProgram& controlProgram,
    const MountPointLookup* mountPoints)
{
    using namespace pm;
    bindProgramResources(programResources());
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, iconId);
    windowedProcess() = WindowedProcess{&survey, &math, &controlProgram, icon, mountPoints};
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDialog, NULLHANDLE, mainDialogId, nullptr);
    windowedProcess() = WindowedProcess{};
    WinDestroyPointer(icon);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace kestra::testing
