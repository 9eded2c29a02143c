/*
 * Turns total and free byte counts into a whole percentage, through the ratio of the two.
 */
#include "report/PercentInUse.h"

#include <cmath>

namespace kestra {

std::uint16_t percentInUse(const ByteMath& math, const ByteCount& total, const ByteCount& free)
{
    ByteCount capacity;
    ByteCount available;
    math.copy(total, capacity);
    math.copy(free, available);
    const double ratio = math.ratio(capacity, available);
    if (!std::isfinite(ratio) || ratio == 0.0) {
        return math.compare(capacity, ByteCount{}) == compareEqual ? 0 : 100;
    }
    // Total 3 and free 1 give ratio 3 and 66.67, which the cast below cuts to 66.
    const long double used = 100.0L - 100.0L / static_cast<long double>(ratio);
    return static_cast<std::uint16_t>(static_cast<long>(used));
}

} // namespace kestra
