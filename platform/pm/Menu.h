#pragma once

#include "platform/pm/PmMessages.h"
#include "platform/pm/Window.h"

#include <QString>
#include <memory>
#include <vector>

namespace kestra::pm {

// A menu window: its items, answering the MM_ queries and deletions.
class Menu : public Window {
public:
    struct Item {
        USHORT id = 0;
        USHORT style = MIS_TEXT;
        USHORT attribute = 0;
        QString text;
        std::unique_ptr<Menu> subMenu;
    };

    explicit Menu(USHORT id);

    void append(Item item);
    const std::vector<Item>& items() const { return items_; }

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    QWidget* widget() override { return nullptr; }

private:
    // The menu holding item id (this one, or with searchSubMenus one below) and its place there.
    Menu* holder(USHORT id, bool searchSubMenus, std::size_t& position);

    std::vector<Item> items_;
};

// The system menu of a frame with these creation flags and frame style: the menu
// (FID_SYSMENU) with its one item SC_SYSMENU, whose pull-down holds the commands.
std::unique_ptr<Menu> makeSystemMenu(ULONG frameFlags, ULONG frameStyle);

} // namespace kestra::pm
