#pragma once

#include "platform/pm/PmTypes.h"

#include <QRect>

class QPainter;

namespace kestra::pm {

// A painter lent to a window procedure as an HPS for the length of one drawing call.
class PresentationSpace {
public:
    PresentationSpace(QPainter& painter, int windowHeight);
    ~PresentationSpace();
    PresentationSpace(const PresentationSpace&) = delete;
    PresentationSpace& operator=(const PresentationSpace&) = delete;

    HPS handle() const { return handle_; }
    QPainter& painter() { return painter_; }
    // Window coordinates (lower-left origin, exclusive top and right) to widget pixels.
    QRect toWidget(const RECTL& rectangle) const;
    RECTL fromWidget(const QRect& rectangle) const;

private:
    HPS handle_;
    QPainter& painter_;
    int windowHeight_;
};

PresentationSpace* presentationSpaceFromHandle(HPS handle);

} // namespace kestra::pm
