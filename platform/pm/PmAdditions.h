#pragma once

#include "platform/pm/PmTypes.h"

// What this layer offers beyond the Presentation Manager: tooltips, what a screen reader says
// for a window or a list item, and the notice of a changed mount table. No other header of the
// layer declares anything of our own.
namespace kestra::pm {

// List box: mp1 the item index, mp2 the text. Plain text always; TRUE when the item exists.
inline constexpr ULONG LM_SETITEMTIPTEXT = 0x01F0;    // the item's tooltip
inline constexpr ULONG LM_SETITEMSPOKENTEXT = 0x01F1; // what a screen reader says for the item
inline constexpr ULONG LM_SETITEMDESCRIPTION = 0x01F2; // what it says when asked for more

// The name a screen reader gives a window that shows no text of its own (a list, a gauge, an icon).
BOOL WinSetSpokenName(HWND window, PCSZ name);

// From now on, while the window lives, a change of this process's mount table posts msg to it
// (both parameters 0), within a second of the change. Changes that come while such a message
// waits, and during the next half second, make no message of their own. Nothing is posted
// without a change.
BOOL WinStartMountNotify(HWND window, ULONG msg);

} // namespace kestra::pm
