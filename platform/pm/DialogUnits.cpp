/*
 * Turns template units into pixels, measuring the unit sizes once from the font and rounding to
 * the nearest pixel.
 */
#include "platform/pm/DialogUnits.h"

#include <QFontMetricsF>
#include <cmath>

namespace kestra::pm {

DialogUnits::DialogUnits(const QFont& dialogFont)
{
    QFontMetricsF metrics(dialogFont);
    xUnit_ = metrics.averageCharWidth() / 4.0;
    yUnit_ = metrics.height() / 8.0;
}

int DialogUnits::x(int units) const
{
    return static_cast<int>(std::lround(units * xUnit_));
}

int DialogUnits::y(int units) const
{
    return static_cast<int>(std::lround(units * yUnit_));
}

QRect DialogUnits::rect(SHORT left, SHORT bottom, SHORT cx, SHORT cy, SHORT ownerCy) const
{
    int top = y(ownerCy - (bottom + cy));
    // With ownerCy 100, bottom 10 and cy 20, the rows run from y(70) to y(90) - 1, since QRect
    // includes both corners.
    return QRect(QPoint(x(left), top), QPoint(x(left + cx) - 1, y(ownerCy - bottom) - 1));
}

} // namespace kestra::pm
