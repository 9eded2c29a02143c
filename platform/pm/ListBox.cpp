#include "platform/pm/ListBox.h"

#include "platform/pm/CellText.h"
#include "platform/pm/PmAdditions.h"
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmStyles.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace kestra::pm {
namespace {

// Draws a line as the list box of the window system does: the text on the background or,
// when selected, on the highlight colours; no icons, no eliding.
class LineDelegate : public QStyledItemDelegate {
public:
    LineDelegate(const ListBox& listBox)
        : QStyledItemDelegate(nullptr)
        , listBox_(listBox)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        if (selected) {
            painter->fillRect(option.rect, palette.brush(QPalette::Highlight));
        }
        painter->setFont(option.font);
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawCells(*painter, option.rect, listBox_.textStart(), index.data(Qt::DisplayRole).toString());
        if ((option.state & QStyle::State_HasFocus) != 0) {
            QPen dotted(palette.color(QPalette::Text), 1, Qt::DotLine);
            painter->setPen(dotted);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QFontMetrics metrics(option.font);
        int width = listBox_.textStart() + lineCells(index.data(Qt::DisplayRole).toString()) * cellWidth(option.font)
            + 1;
        return QSize(width, metrics.height());
    }

private:
    const ListBox& listBox_;
};

} // namespace

ListBox::ListBox(const DLGTITEM& item, QWidget* parent)
    : QListWidget(parent)
    , Window(item.id)
{
    setItemDelegate(new LineDelegate(*this));
    itemDelegate()->setParent(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    setHorizontalScrollBarPolicy((item.style & LS_HORZSCROLL) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ListBox::setTextIndent(int textIndent)
{
    textStart_ = std::max(0, textIndent - frameWidth());
    viewport()->update();
}

int ListBox::lineHeight() const
{
    return std::max(1, fontMetrics().height());
}

void ListBox::fitWholeLines()
{
    const int bottom = viewportMargins().bottom();
    const int rest = (viewport()->height() + bottom) % lineHeight();
    if (rest != bottom) {
        setViewportMargins(0, 0, 0, rest);
    }
}

bool ListBox::viewportEvent(QEvent* event)
{
    bool handled = QListWidget::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        fitWholeLines();
    }
    return handled;
}

bool ListBox::scrollForKey(int key)
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    switch (key) {
    case Qt::Key_Up:
        vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_PageUp:
        vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Home:
        vertical->triggerAction(QAbstractSlider::SliderToMinimum);
        return true;
    case Qt::Key_End:
        vertical->triggerAction(QAbstractSlider::SliderToMaximum);
        return true;
    case Qt::Key_Left:
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    default:
        return false;
    }
}

MRESULT ListBox::message(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case LM_INSERTITEM: {
        auto place = static_cast<SHORT>(SHORT1FROMMP(mp1));
        int row = place == LIT_END || place < 0 || place > count() ? count() : place;
        insertItem(row, textFromPm(static_cast<PCSZ>(PVOIDFROMMP(mp2))));
        return MRFROMSHORT(static_cast<USHORT>(row));
    }
    case LM_DELETEALL:
        clear();
        return MRFROMLONG(TRUE);
    case LM_SETITEMTIPTEXT:
    case LM_SETITEMSPOKENTEXT:
    case LM_SETITEMDESCRIPTION: {
        QListWidgetItem* line = item(static_cast<SHORT>(SHORT1FROMMP(mp1)));
        if (line == nullptr) {
            return MRFROMLONG(FALSE);
        }
        QString text = textFromPm(static_cast<PCSZ>(PVOIDFROMMP(mp2)));
        if (msg == LM_SETITEMSPOKENTEXT) {
            line->setData(Qt::AccessibleTextRole, text);
        } else if (msg == LM_SETITEMDESCRIPTION) {
            line->setData(Qt::AccessibleDescriptionRole, text);
        } else {
            // Plain text always: a tooltip would take markup in outside input for rich text.
            line->setToolTip(text.isEmpty()
                                 ? QString()
                                 : QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()));
        }
        return MRFROMLONG(TRUE);
    }
    default:
        return MRFROMLONG(0);
    }
}

} // namespace kestra::pm
