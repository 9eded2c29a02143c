/*
 * Turns a Presentation Manager message box call into a modal QMessageBox with a single OK button,
 * after noting the call for an observer.
 */
#include "platform/pm/CallObserver.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/Window.h"

#include <QMessageBox>

namespace kestra::pm {

ULONG WinMessageBox(HWND, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style)
{
    noteCall("WinMessageBox", id);
    // HWND_DESKTOP names no window, so it is not looked up; a handle that yields no Window
    // likewise gives a box without a parent.
    Window* ownerWindow = owner == HWND_DESKTOP ? nullptr : windowFromHandle(owner);
    QWidget* ownerWidget = ownerWindow != nullptr ? ownerWindow->widget() : nullptr;
    const QMessageBox::Icon icon = (style & MB_ERROR) == MB_ERROR ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, textFromPm(caption), textFromPm(text), QMessageBox::Ok, ownerWidget);
    // Names from the system reach it: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return MBID_OK;
}

} // namespace kestra::pm
