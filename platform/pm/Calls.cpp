/*
 * Implements the PM window calls by turning handles into Window or Dialog objects and passing the
 * work on to them. Handles are looked up anew in each call, and one that finds no object yields
 * FALSE, NULLHANDLE or a zero result instead of an error. Messages go through WinSendMsg to the
 * target's own message method; for a dialog that runs its procedure, which passes what it does not
 * handle to WinDefDlgProc.
 */
#include "platform/pm/CallObserver.h"
#include "platform/pm/Dialog.h"
#include "platform/pm/HandleTable.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/Resources.h"
#include "platform/pm/Window.h"

#include <QWidget>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace kestra::pm {
namespace {

inline constexpr ULONG DID_ERROR = 0xFFFF;

Dialog* dialogFromHandle(HWND handle)
{
    // Also null for a handle of a window that is no dialog, so callers need one check for both
    // cases.
    return dynamic_cast<Dialog*>(windowFromHandle(handle));
}

} // namespace

ULONG WinDlgBox(HWND, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, void* createParams)
{
    noteCall("WinDlgBox", id);
    // A template is looked up only for a null module; any other module ends in DID_ERROR.
    const DLGTEMPLATE* dialogTemplate = module == NULLHANDLE ? findDialogTemplate(id) : nullptr;
    if (dialogTemplate == nullptr) {
        return DID_ERROR;
    }
    // Without an owner widget the dialog becomes a main window of its own.
    Window* ownerWindow = owner == HWND_DESKTOP ? nullptr : windowFromHandle(owner);
    QWidget* ownerWidget = ownerWindow != nullptr ? ownerWindow->widget() : nullptr;
    auto dialog = std::make_unique<Dialog>(*dialogTemplate, dialogProc, ownerWidget);
    // run returns only once the dialog is dismissed, so the dialog can be destroyed here, on
    // leaving the function.
    return dialog->run(createParams);
}

BOOL WinDismissDlg(HWND dialog, ULONG result)
{
    Dialog* shown = dialogFromHandle(dialog);
    if (shown == nullptr) {
        return FALSE;
    }
    shown->dismiss(result);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Dialog* shown = dialogFromHandle(dialog);
    // This must call defaultMessage and not message, which would enter the dialog procedure again
    // without end.
    return shown == nullptr ? MRFROMLONG(0) : shown->defaultMessage(msg, mp1, mp2);
}

BOOL WinSetWindowText(HWND window, PCSZ text)
{
    Window* target = windowFromHandle(window);
    return target != nullptr && target->setText(textFromPm(text)) ? TRUE : FALSE;
}

BOOL WinPostMsg(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* target = windowFromHandle(window);
    if (target == nullptr || target->widget() == nullptr) {
        return FALSE;
    }
    // The handle, not the window, travels: a window gone meanwhile gets nothing.
    QMetaObject::invokeMethod(
        target->widget(), [window, msg, mp1, mp2] { WinSendMsg(window, msg, mp1, mp2); }, Qt::QueuedConnection);
    // TRUE means queued, not handled; the message's result is dropped.
    return TRUE;
}

BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text)
{
    return WinSetWindowText(WinWindowFromID(dialog, id), text);
}

MRESULT WinSendMsg(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* target = windowFromHandle(window);
    return target == nullptr ? MRFROMLONG(0) : target->message(msg, mp1, mp2);
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2);
}

HWND WinWindowFromID(HWND parent, ULONG id)
{
    Window* owner = windowFromHandle(parent);
    Window* child = owner == nullptr ? nullptr : owner->childFromId(id);
    // NULLHANDLE covers an unknown parent as well as an unknown ID; the item calls above hand it
    // on unchecked to their next lookup.
    return child == nullptr ? NULLHANDLE : child->handle();
}

BOOL WinQueryWindowProcess(HWND window, PID* process, TID* thread)
{
    if (windowFromHandle(window) == nullptr) {
        return FALSE;
    }
    // Either output pointer may be null when the caller does not want that value.
    if (process != nullptr) {
        *process = static_cast<PID>(getpid());
    }
    if (thread != nullptr) {
        *thread = 1; // the one thread that runs every window
    }
    return TRUE;
}

// The Window List is the task bar: the entry's title becomes the window's icon text
// (WM_ICON_NAME on X11), which task bars and icon boxes show; the title bar keeps the title.
HSWITCH WinAddSwitchEntry(const SWCNTRL* entry)
{
    Window* target = entry == nullptr ? nullptr : windowFromHandle(entry->hwnd);
    if (target == nullptr || target->widget() == nullptr) {
        return NULLHANDLE;
    }
    // The length is bounded by the field, since a title that fills it may have no NUL.
    std::size_t length = strnlen(entry->szSwtitle, sizeof entry->szSwtitle);
    target->widget()->setWindowIconText(QString::fromUtf8(entry->szSwtitle, static_cast<qsizetype>(length)));
    return nextHandle();
}

} // namespace kestra::pm
