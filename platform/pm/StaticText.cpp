/*
 * Shows a label's text or icon through QLabel until showCells is called, after which a text static
 * paints its own line by cells. The kind is fixed at construction and decides what setText and
 * showCells do.
 */
#include "platform/pm/StaticText.h"

#include "platform/pm/CellText.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/Pointer.h"

#include <QPainter>

namespace kestra::pm {

StaticText::StaticText(const DLGTITEM& item, QWidget* parent)
    : QLabel(parent)
    , Window(item.id)
    , icon_((item.style & 0x000F) == SS_ICON)
{
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
    QString text = textFromPm(item.text);
    if (icon_) {
        bool numbered = false;
        // "#12" gives id 12; without the sign, or with anything but a number after it, the label
        // stays empty.
        ULONG id = text.startsWith(u'#') ? text.mid(1).toUInt(&numbered) : 0;
        if (numbered) {
            setPixmap(iconFromResource(id).pixmap(systemIconSize, systemIconSize));
        }
    } else {
        QLabel::setText(text);
    }
}

MRESULT StaticText::message(ULONG, MPARAM, MPARAM)
{
    return MRFROMLONG(0);
}

bool StaticText::setText(const QString& text)
{
    if (icon_) {
        return false;
    }
    QLabel::setText(text);
    return true;
}

void StaticText::showCells(int shift)
{
    // An icon static keeps QLabel's painting; for a text, nothing here switches cells off again.
    cells_ = !icon_;
    shift_ = shift;
    update();
}

void StaticText::paintEvent(QPaintEvent* event)
{
    if (!cells_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect line(0, 0, width(), fontMetrics().height());
    // A positive shift starts the text left of the widget, so a shift of 8 begins at -8.
    drawCells(painter, line.intersected(rect()), -shift_, text());
}

} // namespace kestra::pm
