#pragma once

#include "platform/pm/PmTypes.h"

namespace kestra {

// The help dialog's procedure (template 101).
pm::MRESULT HelpDialog(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2);

} // namespace kestra
