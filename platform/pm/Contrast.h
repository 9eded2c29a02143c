#pragma once

#include <QColor>

namespace kestra::pm {

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
double contrastRatio(const QColor& first, const QColor& second);

// What every text of a template keeps against its background whatever the desktop's palette.
inline constexpr double heldContrast = 7.0;

} // namespace kestra::pm
