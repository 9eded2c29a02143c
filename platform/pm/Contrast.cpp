/*
 * Measures how far apart two colours are in luminance, and darkens one in steps of 1/64 until it
 * reaches a wanted ratio.
 */
#include "platform/pm/Contrast.h"

#include <algorithm>
#include <cmath>

namespace kestra::pm {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The lighter colour goes on top, so argument order does not matter; black against white gives
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor darkenedApart(const QColor& colour, const QColor& against, double ratio)
{
    constexpr int steps = 64;
    for (int step = 0; step < steps; ++step) {
        // Step 0 keeps the full channels, so a colour already far enough apart is not darkened.
        const double kept = 1.0 - static_cast<double>(step) / steps;
        const QColor darker = QColor::fromRgbF(static_cast<float>(colour.redF() * kept),
                                               static_cast<float>(colour.greenF() * kept),
                                               static_cast<float>(colour.blueF() * kept));
        if (contrastRatio(darker, against) >= ratio) {
            return darker;
        }
    }
    return QColor(Qt::black);
}

} // namespace kestra::pm
