/*
 * Runs the main window: its procedure answers messages, and one refresh path surveys the drives,
 * totals them, refills the list and moves the gauge. That path serves the opening of the dialog,
 * the refresh command and a changed mount table alike. The objects it works on come from
 * windowedProcess(), which must be filled before the dialog starts, since the opening already uses
 * them.
 */
#include "ui/MainDialog.h"

#include "platform/pm/PmDos.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/PmWin.h"
#include "survey/Totals.h"
#include "ui/Gauge.h"
#include "ui/HelpDialog.h"
#include "ui/SpokenNames.h"
#include "ui/SystemMenu.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"
#include "ui/WindowedReportSink.h"

#include <cstring>
#include <string>

namespace kestra {

using namespace pm;

namespace {

constexpr std::uint32_t titleEntry = 6;
constexpr std::size_t switchTitleLength = 30;
// Posted when the mount table has changed: the window follows the machine as Refresh would.
constexpr ULONG WM_MOUNTTABLECHANGED = WM_USER;
// Posted by a survey that could see no drive: the box waits for the window it is over.
constexpr ULONG WM_TELLSURVEYFAILURE = WM_USER + 1;
constexpr ULONG surveyFailureBoxId = 1;

void addSwitchEntry(HWND dialog, const char* title)
{
    SWCNTRL entry;
    WinQueryWindowProcess(dialog, &entry.idProcess, nullptr);
    entry.hwnd = dialog;
    entry.hwndIcon = NULLHANDLE;
    entry.hprog = NULLHANDLE;
    entry.idSession = 0;
    entry.uchVisibility = SWL_VISIBLE;
    entry.fbJump = SWL_JUMPABLE;
    // At most the first 30 characters, the rest up to and after the 30th cleared.
    std::memset(entry.szSwtitle, 0, switchTitleLength + 1);
    std::memcpy(entry.szSwtitle, title, strnlen(title, switchTitleLength));
    WinAddSwitchEntry(&entry);
}

// Asks for the failure again when the posted message arrives; if a refresh in between has left it
// empty, no box appears.
void tellSurveyFailure(HWND dialog)
{
    WindowedProcess& process = windowedProcess();
    const std::string failure = process.controlProgram->surveyFailure();
    if (!failure.empty()) {
        WinMessageBox(HWND_DESKTOP, dialog, failure.c_str(), process.survey->messages.entry(titleEntry),
                      surveyFailureBoxId, MB_OK | MB_ERROR | MB_MOVEABLE);
    }
}

void refresh(HWND dialog, bool creating)
{
    WindowedProcess& process = windowedProcess();
    WindowedSurvey& survey = *process.survey;
    survey.surveyDrives(*process.controlProgram);
    // A survey that could see no drive at all is told, over the report of none.
    if (!process.controlProgram->surveyFailure().empty()) {
        WinPostMsg(dialog, WM_TELLSURVEYFAILURE, MPVOID(), MPVOID());
    }
    // Has to run between the survey, whose drives it adds up, and the gauge, which reads
    // grandTotal and grandFree.
    computeTotals(*process.math, survey);
    // Rows are appended at the end of the list, so the old ones have to go first or the report
    // would stand there twice.
    WinSendMsg(WinWindowFromID(dialog, reportListId), LM_DELETEALL, MPVOID(), MPVOID());
    if (creating) {
        // The report sink finds its controls through this handle, so it must be set before
        // fillReport. Later refreshes reuse it.
        survey.dialogWindow = dialog;
    }
    fillReport(survey, *process.math, process.mountPoints);
    setUpGauge(dialog);
    USHORT used = gaugeValue(*process.math, survey.grandTotal, survey.grandFree);
    WinSendDlgItemMsg(dialog, gaugeId, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                      MPFROMSHORT(used));
}

void create(HWND dialog)
{
    WindowedProcess& process = windowedProcess();
    const char* title = process.survey->messages.entry(titleEntry);
    WinSendMsg(dialog, WM_SETICON, MPFROMHWND(process.icon), MPVOID());
    addSwitchEntry(dialog, title);
    trimSystemMenu(dialog);
    WinSetWindowText(dialog, title);
    nameMainControls(dialog);
    refresh(dialog, true);
    // Comes last, when the first report is in place and survey.dialogWindow is set, because a
    // change notice leads to a refresh with creating false.
    WinStartMountNotify(dialog, WM_MOUNTTABLECHANGED);
}

} // namespace

MRESULT MainDialog(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        create(dialog);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_CANCEL:
            // DID_CANCEL, which Escape sends, gets a tone of 100 Hz for 100 ms and goes no
            // further, so WinDefDlgProc does not dismiss the dialog.
            DosBeep(100, 100);
            return MRFROMLONG(0);
        case refreshCommand:
            refresh(dialog, false);
            return MRFROMLONG(0);
        case quitCommand:
            WinDismissDlg(dialog, 0);
            return MRFROMLONG(0);
        default:
            break;
        }
        break;
    case WM_MOUNTTABLECHANGED:
        refresh(dialog, false);
        return MRFROMLONG(0);
    case WM_TELLSURVEYFAILURE:
        tellSurveyFailure(dialog);
        return MRFROMLONG(0);
    case WM_HELP:
        WinDlgBox(HWND_DESKTOP, dialog, HelpDialog, NULLHANDLE, helpDialogId, nullptr);
        return MRFROMLONG(0);
    case WM_DRAWITEM: {
        auto* item = static_cast<OWNERITEM*>(PVOIDFROMMP(mp2));
        // The slider asks its owner to paint its parts. The ribbon strip is filled green and TRUE
        // reports it as drawn; FALSE leaves any other part to the control.
        if (item->idItem == SDA_RIBBONSTRIP) {
            WinFillRect(item->hps, &item->rclItem, CLR_GREEN);
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    }
    default:
        break;
    }
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

} // namespace kestra
