#include "ui/SpokenNames.h"

#include "platform/pm/PmWin.h"
#include "ui/Templates.h"

namespace kestra {

using namespace pm;

namespace {

constexpr const char* iconName = "KESTRA";

} // namespace

// The controls must already exist, so the main dialog calls this while handling WM_INITDLG, when
// the template's controls have been created.
void nameMainControls(HWND dialog)
{
    WinSetSpokenName(WinWindowFromID(dialog, reportListId), "Drives");
    WinSetSpokenName(WinWindowFromID(dialog, gaugeId), "Space in use");
    WinSetSpokenName(WinWindowFromID(dialog, iconId), iconName);
}

void nameHelpControls(HWND dialog)
{
    // Its title bar is the main window's; a reader tells the two apart by this name.
    WinSetSpokenName(dialog, "KESTRA help");
    WinSetSpokenName(WinWindowFromID(dialog, iconId), iconName);
}

} // namespace kestra
