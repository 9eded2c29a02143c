#pragma once

#include "platform/pm/PmAdditions.h"
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmTypes.h"

// The Presentation Manager calls the program makes, on Qt Widgets.
namespace kestra::pm {

HAB WinInitialize(ULONG options);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinTerminate(HAB hab);

HPOINTER WinLoadPointer(HWND desktop, HMODULE module, ULONG id);
BOOL WinDestroyPointer(HPOINTER pointer);

// Creates the dialog of template id, sends it WM_INITDLG, runs it modally until
// WinDismissDlg and destroys it; answers the dismissal's result.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, void* createParams);
BOOL WinDismissDlg(HWND dialog, ULONG result);
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinSetWindowText(HWND window, PCSZ text);
BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
MRESULT WinSendMsg(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
// Queues the message for the window; it is sent from the event loop, unless the window is gone.
BOOL WinPostMsg(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND WinWindowFromID(HWND parent, ULONG id);

BOOL WinQueryWindowProcess(HWND window, PID* process, TID* thread);
HSWITCH WinAddSwitchEntry(const SWCNTRL* entry);

BOOL WinFillRect(HPS hps, const RECTL* rectangle, LONG colour);

// Shows text with caption in a modal message box owned by owner (HWND_DESKTOP: none), its
// buttons and icon from style (MB_OK with or without MB_ERROR); answers the button pressed,
// MBID_OK also where the box was closed otherwise.
ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style);

} // namespace kestra::pm
