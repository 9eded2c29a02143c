/*
 * Draws the scale of the dialog's slider and works out, as a percentage, where its arm belongs.
 */
#include "ui/Gauge.h"

#include "platform/pm/PmWin.h"
#include "report/PercentInUse.h"
#include "ui/Templates.h"

#include <cstdio>

namespace kestra {

using namespace pm;

USHORT gaugeValue(const ByteMath& math, const ByteCount& grandTotal, const ByteCount& grandFree)
{
    return percentInUse(math, grandTotal, grandFree);
}

void setUpGauge(HWND dialog)
{
    WinSendDlgItemMsg(dialog, gaugeId, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), MPFROMLONG(20));
    // Tick sizes go from general to particular: 4 for all, then 10 at each ten, and last 7 at 5,
    // 15 and so on up to 95. The call for all ticks has to come first, or it would level the
    // longer ones.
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
