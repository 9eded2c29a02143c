/*
 * Keeps a read-only scale as a few numbers (arm index, shaft breadth, a length and text per tick)
 * that messages change, each accepted change asking for a repaint. No rectangle is stored: the
 * geometry functions work them out afresh from those numbers and the widget's size, with tickX
 * placing ticks, arm and ribbon end alike so that they stay in line. Painting offers the
 * background, shaft, ribbon and arm to the owner in that order and draws those it leaves; the
 * scale is drawn here in any case.
 */
#include "platform/pm/Slider.h"

#include "platform/pm/Accessible.h"
#include "platform/pm/Contrast.h"
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/PresentationSpace.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

namespace kestra::pm {
namespace {

constexpr int armOverhang = 2; // the arm stands this far beyond the shaft, above and below
constexpr int tickGap = 2;     // between the shaft and the foot of a tick, and a tick and its text

} // namespace

Slider::Slider(const DLGTITEM& item, QWidget* parent, HWND owner)
    : QWidget(parent)
    , Window(item.id)
    , owner_(owner)
    , ownerDraw_((item.style & SLS_OWNERDRAW) != 0)
{
    // At least two increments are kept, since tickX divides by increments() - 1; missing control
    // data or a count of 0 or 1 gives 2. The vector keeps this size from here on, so it also
    // bounds tick and arm indexes.
    const auto* controlData = static_cast<const SLDCDATA*>(item.ctlData);
    int count = controlData != nullptr && controlData->usScale1Increments > 1 ? controlData->usScale1Increments : 2;
    ticks_.resize(static_cast<std::size_t>(count));
    setFocusPolicy(Qt::NoFocus);
    installAccessibleControls();
}

int Slider::armWidth() const
{
    return breadth_ / 2 + 2;
}

int Slider::armHeight() const
{
    return breadth_ + 2 * armOverhang;
}

int Slider::margin() const
{
    // Half the arm and one pixel more, so the arm stays inside the widget at both end ticks. With
    // breadth 10 the arm is 7 wide and the margin 4.
    return armWidth() / 2 + 1;
}

int Slider::tickX(int tick) const
{
    int first = margin();
    int last = width() - 1 - margin();
    // Multiplies before dividing so that rounding does not add up from tick to tick. With width
    // 109, breadth 10 and 11 increments, first is 4 and last 104, so tick 3 stands at 4 + 100 * 3
    // / 10 = 34.
    return first + (last - first) * tick / (increments() - 1);
}

QRect Slider::armRect() const
{
    int centre = tickX(arm_);
    return QRect(centre - armWidth() / 2, height() - armHeight(), armWidth(), armHeight());
}

QRect Slider::shaftRect() const
{
    return QRect(1, height() - armOverhang - breadth_, width() - 2, breadth_);
}

QRect Slider::ribbonRect() const
{
    QRect shaft = shaftRect().adjusted(2, 3, -2, -3);
    // The ribbon ends at the arm's centre, under the arm that is painted later. The maximum keeps
    // it at least one column wide.
    shaft.setRight(std::max(shaft.left(), tickX(arm_)));
    return shaft;
}

MRESULT Slider::message(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case SLM_SETSLIDERINFO: {
        USHORT attribute = SHORT1FROMMP(mp1);
        if (attribute == SMA_SHAFTDIMENSIONS) {
            breadth_ = std::max<int>(4, SHORT1FROMMP(mp2));
        } else if (attribute == SMA_SLIDERARMPOSITION) {
            int value = SHORT1FROMMP(mp2);
            if (SHORT2FROMMP(mp1) == SMA_RANGEVALUE) {
                // A range value is a pixel distance from the home tick, turned into the nearest
                // increment by adding half the span before dividing. With a span of 100 and 11
                // increments, 34 gives 390 / 100 = 3 and 36 gives 410 / 100 = 4. The lower bound
                // of 1 avoids a division by zero in a very narrow widget.
                int span = std::max(1, tickX(increments() - 1) - tickX(0));
                value = (value * (increments() - 1) + span / 2) / span;
            }
            // A position past the end is held at the last tick rather than refused, so arm_ is
            // always a valid index.
            arm_ = std::clamp(value, 0, increments() - 1);
            QAccessibleValueChangeEvent moved(this, arm_);
            QAccessible::updateAccessibility(&moved);
        } else {
            return MRFROMLONG(FALSE);
        }
        update();
        return MRFROMLONG(TRUE);
    }
    case SLM_SETTICKSIZE: {
        USHORT tick = SHORT1FROMMP(mp1);
        int length = SHORT2FROMMP(mp1);
        // Tested before the bounds check, because this value addresses all ticks and is no index.
        if (tick == SMA_SETALLTICKS) {
            for (Tick& each : ticks_) {
                each.length = length;
            }
        } else if (tick < ticks_.size()) {
            ticks_[tick].length = length;
        } else {
            return MRFROMLONG(FALSE);
        }
        update();
        return MRFROMLONG(TRUE);
    }
    case SLM_SETSCALETEXT: {
        USHORT tick = SHORT1FROMMP(mp1);
        if (tick >= ticks_.size()) {
            return MRFROMLONG(FALSE);
        }
        ticks_[tick].text = textFromPm(static_cast<PCSZ>(PVOIDFROMMP(mp2)));
        update();
        return MRFROMLONG(TRUE);
    }
    default:
        return MRFROMLONG(0);
    }
}

bool Slider::drawnByOwner(LONG part, const QRect& area, PresentationSpace& space)
{
    if (!ownerDraw_) {
        return false;
    }
    // The item lives on the stack, so the owner may use it only while it answers; WinSendMsg is
    // waited for. Saving and restoring the painter keeps the owner's pen, brush or clipping out of
    // the parts drawn next.
    OWNERITEM item;
    item.hwnd = handle();
    item.hps = space.handle();
    item.rclItem = space.fromWidget(area);
    item.idItem = part;
    space.painter().save();
    bool drawn = LONGFROMMR(WinSendMsg(owner_, WM_DRAWITEM, MPFROMSHORT(id()), MPFROMP(&item))) != FALSE;
    space.painter().restore();
    return drawn;
}

void Slider::drawScale(QPainter& painter)
{
    painter.setPen(palette().color(QPalette::WindowText));
    int foot = shaftRect().top() - tickGap;
    int longest = 0;
    for (int tick = 0; tick < increments(); ++tick) {
        int length = ticks_[static_cast<std::size_t>(tick)].length;
        longest = std::max(longest, length);
        if (length > 0) {
            // Both ends of the line are painted, hence the + 1: a length of 5 from foot 20 covers
            // rows 20 to 16.
            painter.drawLine(tickX(tick), foot, tickX(tick), foot - length + 1);
        }
    }
    QFontMetrics metrics(font());
    // The longest tick sets one baseline for all texts, so they line up even where tick lengths
    // differ.
    int baseline = foot - longest - tickGap - metrics.descent();
    for (int tick = 0; tick < increments(); ++tick) {
        const QString& text = ticks_[static_cast<std::size_t>(tick)].text;
        if (text.isEmpty()) {
            continue;
        }
        int textWidth = metrics.horizontalAdvance(text);
        // Centred on its tick but pushed inward at the edges; a text wider than the widget starts
        // at 0 and loses its end.
        int left = std::clamp(tickX(tick) - textWidth / 2, 0, std::max(0, width() - textWidth));
        painter.drawText(left, baseline, text);
    }
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PresentationSpace space(painter, height());
    const QPalette& colours = palette();
    if (!drawnByOwner(SDA_BACKGROUND, rect(), space)) {
        painter.fillRect(rect(), colours.brush(QPalette::Window));
    }
    // The owner is asked now, but the slider's own shaft has to wait until the ribbon's colour is
    // known.
    const bool shaftLeft = !drawnByOwner(SDA_SLIDERSHAFT, shaftRect(), space);
    // The owner's ribbon goes onto a layer of its own first: the empty part of the shaft under
    // it is told from the ribbon by its colour too, not by the arm alone.
    QImage ribbon(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    ribbon.setDevicePixelRatio(devicePixelRatio());
    ribbon.fill(Qt::transparent);
    QPainter onRibbon(&ribbon);
    PresentationSpace ribbonSpace(onRibbon, height());
    const bool ribbonDrawn = drawnByOwner(SDA_RIBBONSTRIP, ribbonRect(), ribbonSpace);
    onRibbon.end();
    // The layer is sized in device pixels, so the widget point is scaled too: at ratio 2, (50, 20)
    // is read at (100, 40). Only a fully opaque pixel counts as the ribbon's colour; otherwise the
    // highlight colour stands in for it.
    const QPoint middle = ribbonRect().center() * devicePixelRatio();
    const QColor ribbonColour = ribbonDrawn && ribbon.pixelColor(middle).alpha() == 255
        ? ribbon.pixelColor(middle)
        : colours.color(QPalette::Highlight);
    if (shaftLeft) {
        const QBrush empty(darkenedApart(colours.color(QPalette::Midlight), ribbonColour, heldPartContrast));
        qDrawShadePanel(&painter, shaftRect(), colours, true, 1, &empty);
    }
    if (ribbonDrawn) {
        painter.drawImage(QPoint(0, 0), ribbon);
    } else {
        painter.fillRect(ribbonRect(), colours.brush(QPalette::Highlight));
    }
    drawScale(painter);
    // The arm comes last because it covers the end of the ribbon and part of the shaft.
    if (!drawnByOwner(SDA_SLIDERARM, armRect(), space)) {
        qDrawShadePanel(&painter, armRect(), colours, false, 2, &colours.brush(QPalette::Button));
    }
}

} // namespace kestra::pm
