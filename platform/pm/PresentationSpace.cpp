/*
 * Lends a QPainter out under an HPS and converts between window coordinates, which count up from
 * the bottom, and widget pixels, which count down from the top. The constructor enters the object
 * in a table and the destructor takes it out; WinFillRect finds the painter through that table.
 */
#include "platform/pm/PresentationSpace.h"

#include "platform/pm/HandleTable.h"
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmWin.h"

#include <QColor>
#include <QPainter>

namespace kestra::pm {
namespace {

HandleTable<PresentationSpace*>& spaces()
{
    static HandleTable<PresentationSpace*> table;
    return table;
}

// An index other than CLR_GREEN leaves the colour untouched, and WinFillRect then answers FALSE
// without painting.
bool colourFromIndex(LONG index, QColor& colour)
{
    if (index == CLR_GREEN) {
        colour = QColor(0x00, 0xFF, 0x00);
        return true;
    }
    return false;
}

} // namespace

PresentationSpace::PresentationSpace(QPainter& painter, int windowHeight)
    : handle_(spaces().add(this))
    , painter_(painter)
    , windowHeight_(windowHeight)
{
}

PresentationSpace::~PresentationSpace()
{
    spaces().remove(handle_);
}

QRect PresentationSpace::toWidget(const RECTL& r) const
{
    // With a window height of 100, yBottom 10 and yTop 30 become top 70 and height 20.
    return QRect(r.xLeft, windowHeight_ - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

RECTL PresentationSpace::fromWidget(const QRect& r) const
{
    // Adds the height to the top because QRect::bottom() lies one pixel short of the exclusive
    // edge.
    return RECTL{r.left(), windowHeight_ - (r.top() + r.height()), r.left() + r.width(), windowHeight_ - r.top()};
}

PresentationSpace* presentationSpaceFromHandle(HPS handle)
{
    return spaces().find(handle);
}

BOOL WinFillRect(HPS hps, const RECTL* rectangle, LONG colour)
{
    PresentationSpace* space = presentationSpaceFromHandle(hps);
    QColor fill;
    if (space == nullptr || rectangle == nullptr || !colourFromIndex(colour, fill)) {
        return FALSE;
    }
    space->painter().fillRect(space->toWidget(*rectangle), fill);
    return TRUE;
}

} // namespace kestra::pm
