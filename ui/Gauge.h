#pragma once

#include "platform/pm/PmTypes.h"
#include "report/ByteCount.h"
#include "report/ByteMath.h"

namespace kestra {

// The gauge's position: the percentage of the counted capacity in use (percentInUse).
pm::USHORT gaugeValue(const ByteMath& math, const ByteCount& grandTotal, const ByteCount& grandFree);

// Ticks, scale texts and shaft breadth of the gauge (slider 105).
void setUpGauge(pm::HWND dialog);

} // namespace kestra
