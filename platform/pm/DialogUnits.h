#pragma once

#include "platform/pm/PmTypes.h"

#include <QFont>
#include <QRect>

namespace kestra::pm {

// Dialog units of a dialog font: x a quarter of the mean width of the Latin letters (a fixed
// sample, so that a font made for other scripts, whose average runs over wide characters, gives
// the same units as a Latin one), y an eighth of the character height. Template positions count
// from the parent's lower left: a dialog's the desktop's, a control's its dialog's.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& dialogFont);

    int x(int units) const;
    int y(int units) const;
    // A template rectangle in widget pixels of an owner ownerCy units high. Edges are rounded
    // one by one, so controls that touch in units touch in pixels and never overlap.
    QRect rect(SHORT left, SHORT bottom, SHORT cx, SHORT cy, SHORT ownerCy) const;
    // The same units with x narrowed so that cx units take at most width pixels (never wider).
    DialogUnits narrowedTo(int cx, int width) const;

private:
    double xUnit_ = 1;
    double yUnit_ = 1;
};

} // namespace kestra::pm
