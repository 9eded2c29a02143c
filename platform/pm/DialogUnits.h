#pragma once

#include "platform/pm/PmTypes.h"

#include <QFont>
#include <QRect>

namespace kestra::pm {

// Dialog units of a dialog font: x a quarter of the average character width, y an eighth
// of the character height. Template positions count from the owner's lower left.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& dialogFont);

    int x(int units) const;
    int y(int units) const;
    // A template rectangle in widget pixels of an owner ownerCy units high. Edges are rounded
    // one by one, so controls that touch in units touch in pixels and never overlap.
    QRect rect(SHORT left, SHORT bottom, SHORT cx, SHORT cy, SHORT ownerCy) const;

private:
    double xUnit_;
    double yUnit_;
};

} // namespace kestra::pm
