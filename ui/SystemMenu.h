#pragma once

#include "platform/pm/PmTypes.h"

namespace kestra {

// Deletes every disabled item and every separator from the dialog's system-menu pull-down.
void trimSystemMenu(pm::HWND dialog);

} // namespace kestra
