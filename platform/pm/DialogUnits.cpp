/*
 * Converts template positions in dialog units to widget pixels; the units stay fractional, and
 * rounding waits until each conversion.
 */
#include "platform/pm/DialogUnits.h"

#include <QFontMetricsF>
#include <QString>
#include <cmath>

namespace kestra::pm {
namespace {

constexpr char16_t latinSample[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int sampleLength = sizeof latinSample / sizeof latinSample[0] - 1;

} // namespace

DialogUnits::DialogUnits(const QFont& dialogFont)
{
    QFontMetricsF metrics(dialogFont);
    xUnit_ = metrics.horizontalAdvance(QString::fromUtf16(latinSample, sampleLength)) / sampleLength / 4.0;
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
    // Templates count up from the bottom, Qt down from the top: ownerCy 100, bottom 10 and cy 20
    // give y(70).
    int top = y(ownerCy - (bottom + cy));
    return QRect(QPoint(x(left), top), QPoint(x(left + cx) - 1, y(ownerCy - bottom) - 1));
}

DialogUnits DialogUnits::narrowedTo(int cx, int width) const
{
    DialogUnits narrowed = *this;
    if (cx > 0 && x(cx) > width) {
        // Rounding down keeps cx units within width: 300 units in 500 pixels give 1.666, and 499.8
        // rounds to 500.
        narrowed.xUnit_ = std::floor(width * 1000.0 / cx) / 1000.0;
    }
    return narrowed;
}

} // namespace kestra::pm
