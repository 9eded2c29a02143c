/*
 * Runs the help dialog: it fills in the icon, title and last line when the dialog opens and closes
 * it on OK or Cancel. The texts come from the survey's messages in the shared process state, so
 * that state must be set up before the dialog is opened.
 */
#include "ui/HelpDialog.h"

#include "platform/pm/PmWin.h"
#include "ui/SpokenNames.h"
#include "ui/SystemMenu.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"

namespace kestra {

using namespace pm;

namespace {

constexpr std::uint32_t titleEntry = 6;
constexpr std::uint32_t lastLineEntry = 2;

} // namespace

MRESULT HelpDialog(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    WindowedProcess& process = windowedProcess();
    switch (msg) {
    case WM_INITDLG:
        WinSendMsg(dialog, WM_SETICON, MPFROMHWND(process.icon), MPVOID());
        WinSetWindowText(dialog, process.survey->messages.entry(titleEntry));
        WinSetDlgItemText(dialog, helpLastLineId, process.survey->messages.entry(lastLineEntry));
        trimSystemMenu(dialog);
        nameHelpControls(dialog);
        // FALSE tells the system that the focus was not moved here, so it sets the default one.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Both buttons close the dialog with the same result, 0, so the caller cannot tell them
        // apart.
        if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(dialog, 0);
            return MRFROMLONG(0);
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

} // namespace kestra
