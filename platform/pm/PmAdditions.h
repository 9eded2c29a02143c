#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/PmTypes.h"

#include <functional>
#include <span>

// What this layer offers beyond the Presentation Manager: the program's resources bound without
// a resource compiler, tooltips, what a screen reader says for a window or a list item, the notice
// of a changed mount table, and observers for tests. No other Pm header declares anything of our
// own. Two more additions are not calls: a dialog offers what works of its system menu as its
// context menu, and WidgetHandles.h gives tests and benchmarks the Qt widget behind a handle (it
// names a Qt type, which no Pm header does).
namespace kestra::pm {

struct ProgramResources {
    std::span<const DLGTEMPLATE* const> dialogs;
    std::span<const POINTERRESOURCE* const> pointers;
};

// What NULLHANDLE as a resource module stands for; the program binds its resources once.
void bindProgramResources(const ProgramResources& resources);

// List box: mp1 the item index, mp2 the text. Plain text always; TRUE when the item exists.
inline constexpr ULONG LM_SETITEMTIPTEXT = 0x01F0;     // the item's tooltip
inline constexpr ULONG LM_SETITEMSPOKENTEXT = 0x01F1;  // what a screen reader says for the item; an
                                                       // empty text makes it silent, no item at all
inline constexpr ULONG LM_SETITEMDESCRIPTION = 0x01F2; // what it says when asked for more

// The name a screen reader gives a window that shows no text of its own (a list, a gauge, an icon).
BOOL WinSetSpokenName(HWND window, PCSZ name);

// From now on, while the window lives, a change of this process's mount table posts msg to it
// (both parameters 0), within a second of the change. Changes that come while such a message
// waits, and during the next half second, make no message of their own. Nothing is posted
// without a change.
BOOL WinStartMountNotify(HWND window, ULONG msg);

// Where DosBeep goes instead of the bell, for tests; an empty function restores the bell.
void setBeepObserver(std::function<void(ULONG frequency, ULONG duration)> next);

// Sees the connection, pointer and dialog calls as they are made, for tests: the call's name
// and the handle it made or was given to release (the template id for WinDlgBox, seen before
// the dialog is created). An empty function stops the reports.
void setCallObserver(std::function<void(const char* call, LHANDLE handle)> next);

} // namespace kestra::pm
