#pragma once

#include "platform/pm/PmTypes.h"

namespace kestra {

// What a screen reader calls the controls that show no text of their own: the report list,
// the gauge and the icon of the main dialog, the icon of the help dialog; and the help dialog
// itself, whose title is the main window's.
void nameMainControls(pm::HWND dialog);
void nameHelpControls(pm::HWND dialog);

} // namespace kestra
