#pragma once

#include "report/ByteCount.h"
#include "report/ByteMath.h"

#include <cstdint>

namespace kestra {

// The percentage of the counted capacity in use, as the gauge and the document for scripts
// show it: 100 - 100 / ratio(total, free) in extended precision, truncated. Where the ratio has
// no finite quotient (no free space counted) it is 100 when capacity is counted and 0 when
// nothing is.
std::uint16_t percentInUse(const ByteMath& math, const ByteCount& total, const ByteCount& free);

} // namespace kestra
