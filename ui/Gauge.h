#pragma once

#include "platform/pm/PmTypes.h"
#include "report/ByteCount.h"
#include "report/ByteMath.h"

namespace kestra {

// The percentage of the counted capacity in use: 100 - 100 / ratio(total, free) in extended
// precision, truncated. Where the ratio has no finite quotient (no free space counted) the
// gauge reads 100 when capacity is counted and 0 when nothing is.
pm::USHORT gaugeValue(const ByteMath& math, const ByteCount& grandTotal, const ByteCount& grandFree);

// Ticks, scale texts and shaft breadth of the gauge (slider 105).
void setUpGauge(pm::HWND dialog);

} // namespace kestra
