#pragma once

#include <QColor>

namespace kestra::pm {

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
double contrastRatio(const QColor& first, const QColor& second);

// colour itself where it stands ratio apart from against, else the lightest darkening of it that does
// (black at the most).
QColor darkenedApart(const QColor& colour, const QColor& against, double ratio);

// What a part of a control keeps against the part beside it that it is told apart from.
inline constexpr double heldPartContrast = 3.0;

// What every text of a template keeps against its background whatever the desktop's palette.
inline constexpr double heldContrast = 7.0;

} // namespace kestra::pm
