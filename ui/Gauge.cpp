/*
 * Works out the percentage that the gauge shows and prepares the slider's scale. gaugeValue only
 * calculates, while setUpGauge only sends messages to the dialog's slider, so neither needs the
 * other to run first.
 */
#include "ui/Gauge.h"

#include "platform/pm/PmWin.h"
#include "ui/Templates.h"

#include <cmath>
#include <cstdio>

namespace kestra {

using namespace pm;

USHORT gaugeValue(const ByteMath& math, const ByteCount& grandTotal, const ByteCount& grandFree)
{
    ByteCount total;
    ByteCount free;
    math.copy(grandTotal, total);
    math.copy(grandFree, free);
    double ratio = math.ratio(total, free);
    // A ratio of 0 is caught as well, since the formula below divides by it.
    if (!std::isfinite(ratio) || ratio == 0.0) {
        return math.compare(total, ByteCount{}) == compareEqual ? 0 : 100;
    }
    // A ratio of 4 gives 100 - 25 = 75; a ratio of 3 gives 66.67, which is cut to 66.
    long double used = 100.0L - 100.0L / static_cast<long double>(ratio);
    return static_cast<USHORT>(static_cast<long>(used));
}

void setUpGauge(HWND dialog)
{
    WinSendDlgItemMsg(dialog, gaugeId, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), MPFROMLONG(20));
    // Sets every tick to the short length, so it must come before the longer ticks at the tens and
    // fives, or it would overwrite them.
    WinSendDlgItemMsg(dialog, gaugeId, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 4), MPVOID());
    for (USHORT tick = 0; tick <= 100; tick += 10) {
        WinSendDlgItemMsg(dialog, gaugeId, SLM_SETTICKSIZE, MPFROM2SHORT(tick, 10), MPVOID());
    }
    for (USHORT tick = 0; tick <= 100; tick += 10) {
        char text[8];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(tick));
        WinSendDlgItemMsg(dialog, gaugeId, SLM_SETSCALETEXT, MPFROMSHORT(tick), MPFROMP(text));
    }
    for (USHORT tick = 5; tick <= 95; tick += 10) {
        WinSendDlgItemMsg(dialog, gaugeId, SLM_SETTICKSIZE, MPFROM2SHORT(tick, 7), MPVOID());
    }
}

} // namespace kestra
