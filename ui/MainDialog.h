#pragma once

#include "platform/pm/PmTypes.h"

namespace kestra {

// The main dialog's procedure (template 100): the report, its refresh cycle and the gauge.
pm::MRESULT MainDialog(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2);

} // namespace kestra
