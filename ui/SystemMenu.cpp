/*
 * Removes the entries of a dialog's system menu that cannot be chosen, by walking its pull-down
 * through menu messages.
 */
#include "ui/SystemMenu.h"

#include "platform/pm/PmWin.h"

namespace kestra {

using namespace pm;

void trimSystemMenu(HWND dialog)
{
    MENUITEM item;
    WinSendMsg(WinWindowFromID(dialog, FID_SYSMENU), MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item));
    HWND pullDown = item.hwndSubMenu;
    // Signed, so that the loop below can step past 0 to -1 and stop; five items are visited as
    // positions 4, 3, 2, 1, 0.
    auto count = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(pullDown, MM_QUERYITEMCOUNT, MPVOID(), MPVOID())));
    if (count <= 0) {
        return;
    }
    // From the last position down, so that a deletion moves no item still to be visited.
    for (SHORT position = static_cast<SHORT>(count - 1); position >= 0; --position) {
        USHORT id = SHORT1FROMMR(
            WinSendMsg(pullDown, MM_ITEMIDFROMPOSITION, MPFROMSHORT(static_cast<USHORT>(position)), MPVOID()));
        // Cleared each time so that a query that fills nothing in cannot leave the previous item's
        // separator style behind.
        item = MENUITEM{};
        WinSendMsg(pullDown, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
        USHORT disabled = SHORT1FROMMR(
            WinSendMsg(pullDown, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_DISABLED)));
        if (disabled != 0 || (item.afStyle & MIS_SEPARATOR) != 0) {
            WinSendMsg(pullDown, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), MPVOID());
        }
    }
}

} // namespace kestra
