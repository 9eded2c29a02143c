/*
 * Holds a menu as a tree of items in memory, with no widget behind it, and answers messages from
 * that tree. Queries and deletions by id go through holder(), which yields both the owning menu
 * and the place in it, so they work at whatever level the item is found. makeSystemMenu() fills
 * the pull-down first and then moves it into the outer menu, which owns it from then on.
 */
#include "platform/pm/Menu.h"

#include "platform/pm/PmStyles.h"

#include <utility>

namespace kestra::pm {

Menu::Menu(USHORT id)
    : Window(id)
{
}

void Menu::append(Item item)
{
    items_.push_back(std::move(item));
}

Menu* Menu::holder(USHORT id, bool searchSubMenus, std::size_t& position)
{
    // Searches depth first and stops at the first match, testing an item's own id before its
    // submenu. In a fresh system menu SC_CLOSE is found at place 6 of the pull-down, but not at
    // all without searchSubMenus. The position is written only on success.
    for (std::size_t index = 0; index < items_.size(); ++index) {
        if (items_[index].id == id) {
            position = index;
            return this;
        }
        if (searchSubMenus && items_[index].subMenu) {
            if (Menu* below = items_[index].subMenu->holder(id, true, position)) {
                return below;
            }
        }
    }
    return nullptr;
}

MRESULT Menu::message(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::size_t position = 0;
    USHORT id = SHORT1FROMMP(mp1);
    bool searchSubMenus = SHORT2FROMMP(mp1) != 0;
    switch (msg) {
    case MM_QUERYITEMCOUNT:
        return MRFROMSHORT(static_cast<USHORT>(items_.size()));
    case MM_ITEMIDFROMPOSITION: {
        USHORT place = SHORT1FROMMP(mp1);
        // Being unsigned, a place of -1 arrives as 65535 and fails the range check like one past
        // the end.
        return place < items_.size() ? MRFROMSHORT(items_[place].id) : MRFROMSHORT(static_cast<USHORT>(MIT_ERROR));
    }
    case MM_QUERYITEM: {
        Menu* menu = holder(id, searchSubMenus, position);
        auto* answer = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
        if (menu == nullptr || answer == nullptr) {
            return MRFROMLONG(FALSE);
        }
        // The position counts within the menu found, so it must index that menu's items, not this
        // one's.
        const Item& item = menu->items_[position];
        *answer = MENUITEM{static_cast<SHORT>(position),
                           item.style,
                           item.attribute,
                           item.id,
                           item.subMenu ? item.subMenu->handle() : NULLHANDLE,
                           0};
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR: {
        Menu* menu = holder(id, searchSubMenus, position);
        USHORT mask = SHORT1FROMMP(mp2);
        return menu == nullptr ? MRFROMSHORT(0) : MRFROMSHORT(menu->items_[position].attribute & mask);
    }
    case MM_DELETEITEM: {
        Menu* menu = holder(id, searchSubMenus, position);
        if (menu != nullptr) {
            // Erasing destroys the item's submenu with it, and the later items move up one place.
            menu->items_.erase(menu->items_.begin() + static_cast<std::ptrdiff_t>(position));
        }
        // The reply counts what is left in the menu that held the item, or this menu's items when
        // none matched.
        return MRFROMSHORT(static_cast<USHORT>(menu == nullptr ? items_.size() : menu->items_.size()));
    }
    default:
        return MRFROMLONG(0);
    }
}

std::unique_ptr<Menu> makeSystemMenu(ULONG frameFlags, ULONG frameStyle)
{
    auto pullDown = std::make_unique<Menu>(SC_SYSMENU);
    // Both helpers reach the pull-down through a reference, so they must not run after it has been
    // moved below.
    auto command = [&](USHORT id, const char* text, bool enabled) {
        pullDown->append(Menu::Item{id, MIS_TEXT, enabled ? USHORT(0) : MIA_DISABLED, QString::fromLatin1(text), {}});
    };
    auto separator = [&](USHORT id) { pullDown->append(Menu::Item{id, MIS_SEPARATOR, 0, {}, {}}); };
    bool sizingBorder = (frameStyle & FS_DLGBORDER) == 0;
    // A window just made is neither minimized nor maximized, so it has nothing to restore.
    command(SC_RESTORE, "~Restore", false);
    command(SC_MOVE, "~Move", true);
    command(SC_SIZE, "~Size", sizingBorder);
    command(SC_MINIMIZE, "Mi~nimize", (frameFlags & FCF_MINBUTTON) != 0);
    command(SC_MAXIMIZE, "Ma~ximize", (frameFlags & FCF_MAXBUTTON) != 0);
    separator(0x8101);
    command(SC_CLOSE, "~Close", true);
    separator(0x8102);
    command(SC_TASKMANAGER, "~Window list", true);

    auto menu = std::make_unique<Menu>(FID_SYSMENU);
    menu->append(Menu::Item{SC_SYSMENU, MIS_SUBMENU, 0, {}, std::move(pullDown)});
    return menu;
}

} // namespace kestra::pm
