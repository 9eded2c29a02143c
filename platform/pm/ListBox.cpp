#include "platform/pm/ListBox.h"

#include "platform/pm/Accessible.h"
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
    , saidLines_(std::make_unique<SaidLines>(*this))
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
    installAccessibleControls();
}

ListBox::~ListBox() = default;

void ListBox::setTextIndent(int textIndent)
{
    textStart_ = std::max(0, textIndent - frameWidth());
    viewport()->update();
}

int ListBox::lineHeight() const
{
    // At least 1, because fitWholeLines() divides by it.
    return std::max(1, fontMetrics().height());
}

void ListBox::fitWholeLines()
{
    const int bottom = viewportMargins().bottom();
    // Adding the present margin back gives the full height, whatever an earlier call took away.
    // With 100 pixels and lines of 16 the rest is 4. The new margin shrinks the viewport to 96 and
    // brings another resize, where 96 + 4 again gives 4, so the margin stays and the calls end.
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

bool ListBox::keyFromElsewhere(int key)
{
    switch (key) {
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!hasFocus()) {
            // The line the reader is to speak: the current one, else the first said one in view.
            if (saidLines_->indexOfRow(currentRow()) < 0) {
                const QModelIndex top = indexAt(QPoint(0, 0));
                int row = top.isValid() ? top.row() : 0;
                while (row < count() && saidLines_->indexOfRow(row) < 0) {
                    ++row;
                }
                if (row < count()) {
                    setCurrentRow(row);
                }
            }
            setFocus(Qt::OtherFocusReason);
            // Home and End say where they go; the others first show where the reader is.
            if (key == Qt::Key_Home || key == Qt::Key_End) {
                setCurrentIndex(moveCursor(key == Qt::Key_Home ? MoveHome : MoveEnd, Qt::NoModifier));
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

QModelIndex ListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex to = QListWidget::moveCursor(action, modifiers);
    // A silent line (a separator) is passed over, onwards in the direction of the move (back
    // from the end for End).
    const bool backwards = action == MoveUp || action == MovePageUp || action == MoveEnd || action == MovePrevious;
    const int step = backwards ? -1 : 1;
    int row = to.isValid() ? to.row() : currentRow();
    while (row >= 0 && row < count() && saidLines_->indexOfRow(row) < 0) {
        row += step;
    }
    if (row < 0 || row >= count()) {
        return currentIndex();
    }
    return model()->index(row, 0);
}

void ListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The list view's own announcement counts separators among the items; this one does not.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): QListView's own adds only that announcement
    QAbstractItemView::currentChanged(current, previous);
    saidLines_->announceFocus();
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // As for the current line: the list view's announcement of a selection counts separators.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): QListView's own adds only that announcement
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // After the list's own focus, which the window system announces once this returns.
    QMetaObject::invokeMethod(
        this, [this] { saidLines_->announceFocus(); }, Qt::QueuedConnection);
}

void ListBox::linesChanged()
{
    if (!announcing_) {
        announcing_ = true;
        // Once the whole report is in: one announcement for a survey.
        QMetaObject::invokeMethod(
            this,
            [this] {
                announcing_ = false;
                saidLines_->announceChanges();
            },
            Qt::QueuedConnection);
    }
}

MRESULT ListBox::message(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case LM_INSERTITEM: {
        auto place = static_cast<SHORT>(SHORT1FROMMP(mp1));
        int row = place == LIT_END || place < 0 || place > count() ? count() : place;
        insertItem(row, textFromPm(static_cast<PCSZ>(PVOIDFROMMP(mp2))));
        linesChanged();
        return MRFROMSHORT(static_cast<USHORT>(row));
    }
    case LM_DELETEALL:
        clear();
        linesChanged();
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
            linesChanged();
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
