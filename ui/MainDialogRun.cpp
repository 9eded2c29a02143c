#include "ui/MainDialogRun.h"

#include "platform/pm/PmAdditions.h"
#include "platform/pm/PmWin.h"
#include "ui/MainDialog.h"
#include "ui/Resources.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"

namespace kestra {

using namespace pm;

void runMainDialog(WindowedSurvey& survey, const ByteMath& math, ControlProgram& controlProgram,
                   const MountPointLookup* mountPoints)
{
    // The templates and the icon, where the program file's resources would be.
    bindProgramResources(programResources());
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, iconId);

    // The dialog procedures reach these for as long as the main dialog runs.
    windowedProcess() = WindowedProcess{&survey, &math, &controlProgram, icon, mountPoints};
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDialog, NULLHANDLE, mainDialogId, nullptr);
    windowedProcess() = WindowedProcess{};

    WinDestroyPointer(icon);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace kestra
