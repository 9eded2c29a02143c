/*
 * Sets up what the main dialog needs, runs it, then releases the window-system objects in reverse
 * order.
 */
#include "ui/WindowedRun.h"

#include "platform/pm/PmWin.h"
#include "ui/MainDialog.h"
#include "ui/Resources.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"

namespace kestra {

using namespace pm;

void runWindowedEdition(
    WindowedSurvey& survey, const ByteMath& math, ControlProgram& controlProgram, const MountPointLookup* mountPoints)
{
    // Bound first, since the icon and the dialogs are later asked for by id.
    bindProgramResources(programResources());
    WindowedProcess& process = windowedProcess();
    // The cast yields null when the control program is no MountPointLookup, which leaves the list
    // without tooltips.
    const MountPointLookup* lookup
        = mountPoints != nullptr ? mountPoints : dynamic_cast<const MountPointLookup*>(&controlProgram);
    process = WindowedProcess{&survey, &math, &controlProgram, NULLHANDLE, lookup};

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // The icon has to be in place before WinDlgBox, because the dialog sends it to its frame
    // during WM_INITDLG.
    process.icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, iconId);
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDialog, NULLHANDLE, mainDialogId, nullptr);
    WinDestroyPointer(process.icon);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);

    process = WindowedProcess{};
}

} // namespace kestra
