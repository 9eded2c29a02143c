/*
 * Presents a list box to assistive technology as the rows that have something to say. SaidLines
 * numbers those rows without gaps, ListInterface answers for the list through it, and a LineItem
 * finds its row afresh at each question, so one interface can stand for different rows over time.
 * announceChanges compares the names last announced with the present ones and sends the events
 * that lead from one to the other, so it has to run after rows or their spoken texts change.
 */
#include "platform/pm/SaidLines.h"

#include "platform/pm/ListBox.h"

#include <QAccessibleWidget>
#include <QListWidgetItem>
#include <QPointer>

#include <algorithm>

namespace kestra::pm {
namespace {

// Bound to a position among the spoken rows, not to a QListWidgetItem, so a deleted row leaves no
// dangling pointer here. It has no QObject of its own, which is why SaidLines registers it by hand
// and keeps its id.
class LineItem : public QAccessibleInterface {
public:
    LineItem(SaidLines& lines, int index)
        : list_(&lines.list())
        , lines_(&lines)
        , index_(index)
    {
    }

    // list_ is tested first because lines_ is a plain pointer that cannot tell when the list has
    // gone.
    bool isValid() const override { return !list_.isNull() && lines_->answers(index_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_.isNull() ? nullptr : list_->window()->windowHandle(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return list_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        const QListWidgetItem* line = shown();
        if (line == nullptr) {
            return {};
        }
        if (kind == QAccessible::Name) {
            // Has to follow the same rule as nameOfRow, or the names compared in announceChanges
            // would differ from those read out here.
            const QVariant spoken = line->data(Qt::AccessibleTextRole);
            return spoken.isValid() ? spoken.toString() : line->text();
        }
        if (kind == QAccessible::Description) {
            return line->data(Qt::AccessibleDescriptionRole).toString();
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const QListWidgetItem* line = shown();
        if (line == nullptr) {
            return {};
        }
        const QRect area = list_->visualItemRect(line);
        return QRect(list_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State said;
        const QListWidgetItem* line = shown();
        if (line == nullptr) {
            said.invalid = true;
            return said;
        }
        said.focusable = true;
        said.selectable = true;
        said.selected = line->isSelected();
        said.focused = list_->hasFocus() && list_->currentItem() == line;
        said.offscreen = !list_->viewport()->rect().intersects(list_->visualItemRect(line));
        return said;
    }

private:
    // Null also for a valid item while its removal is announced: answers() accepts goneAnnounced_,
    // but rowOf gives -1, so the text is empty and the state invalid.
    QListWidgetItem* shown() const { return isValid() ? list_->item(lines_->rowOf(index_)) : nullptr; }

    QPointer<ListBox> list_;
    SaidLines* lines_;
    int index_;
};

class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(ListBox* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    int childCount() const override { return lines().count(); }
    QAccessibleInterface* child(int index) const override { return lines().item(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return lines().indexOfItem(child); }
    QAccessibleInterface* focusChild() const override
    {
        const ListBox& list = *static_cast<ListBox*>(widget());
        if (!list.hasFocus() || list.currentRow() < 0) {
            return nullptr;
        }
        return lines().item(lines().indexOfRow(list.currentRow()));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        auto& list = *static_cast<ListBox*>(widget());
        const QModelIndex at = list.indexAt(list.viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? lines().item(lines().indexOfRow(at.row())) : nullptr;
    }

private:
    SaidLines& lines() const { return static_cast<ListBox*>(widget())->saidLines(); }
};

} // namespace

SaidLines::SaidLines(ListBox& list)
    : list_(list)
{
}

SaidLines::~SaidLines()
{
    // Registering handed the interfaces to Qt's cache, so they are released there by id, not with
    // delete.
    for (QAccessible::Id id : items_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

std::vector<int> SaidLines::saidRows() const
{
    // Three rows of which the middle one has an empty spoken text give {0, 2}: rowOf(1) is 2,
    // indexOfRow(2) is 1 and indexOfRow(1) is -1. A row whose spoken text was never set counts,
    // even if its shown text is empty.
    std::vector<int> rows;
    for (int row = 0; row < list_.count(); ++row) {
        const QVariant spoken = list_.item(row)->data(Qt::AccessibleTextRole);
        if (!spoken.isValid() || !spoken.toString().isEmpty()) {
            rows.push_back(row);
        }
    }
    return rows;
}

QString SaidLines::nameOfRow(int row) const
{
    const QVariant spoken = list_.item(row)->data(Qt::AccessibleTextRole);
    return spoken.isValid() ? spoken.toString() : list_.item(row)->text();
}

int SaidLines::count() const
{
    return static_cast<int>(saidRows().size());
}

bool SaidLines::answers(int index) const
{
    return index >= 0 && (index == goneAnnounced_ || index < count());
}

QAccessibleInterface* SaidLines::item(int index)
{
    if (!answers(index)) {
        return nullptr;
    }
    // Interfaces are made on demand and in order, so items_[n] is the one for index n. They stay
    // when the list shrinks and serve again when it grows.
    while (static_cast<int>(items_.size()) <= index) {
        items_.push_back(
            QAccessible::registerAccessibleInterface(new LineItem(*this, static_cast<int>(items_.size()))));
    }
    return QAccessible::accessibleInterface(items_[static_cast<std::size_t>(index)]);
}

int SaidLines::indexOfItem(const QAccessibleInterface* item) const
{
    for (std::size_t index = 0; index < items_.size(); ++index) {
        if (QAccessible::accessibleInterface(items_[index]) == item) {
            return static_cast<int>(index) < count() ? static_cast<int>(index) : -1;
        }
    }
    return -1;
}

int SaidLines::rowOf(int index) const
{
    const std::vector<int> rows = saidRows();
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)] : -1;
}

int SaidLines::indexOfRow(int row) const
{
    const std::vector<int> rows = saidRows();
    const auto found = std::find(rows.begin(), rows.end(), row);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

void SaidLines::announceChanges()
{
    std::vector<QString> names;
    for (int row : saidRows()) {
        names.push_back(nameOfRow(row));
    }
    if (!QAccessible::isActive()) {
        // With nobody listening only the record moves on, so a later activation does not bring a
        // backlog of old changes.
        announced_ = names;
        return;
    }
    // Gone from the end first, each answering while it is announced; then the names; then the new.
    for (std::size_t index = announced_.size(); index > names.size(); --index) {
        // Set before item() is called, which would otherwise refuse an index past the end. Going
        // from A, B, C to A, D announces index 2 as destroyed and then index 1 as renamed: the
        // comparison is by position, so removing the first row can show as renames and a loss at
        // the end.
        goneAnnounced_ = static_cast<int>(index - 1);
        QAccessibleInterface* gone = item(goneAnnounced_);
        if (gone != nullptr) {
            QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
    }
    goneAnnounced_ = -1;
    announced_.resize(std::min(announced_.size(), names.size()));
    for (std::size_t index = 0; index < announced_.size(); ++index) {
        if (announced_[index] != names[index]) {
            QAccessibleEvent event(item(static_cast<int>(index)), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    for (std::size_t index = announced_.size(); index < names.size(); ++index) {
        QAccessibleEvent event(item(static_cast<int>(index)), QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&event);
    }
    announced_ = names;
}

void SaidLines::announceFocus()
{
    if (!QAccessible::isActive() || !list_.hasFocus()) {
        return;
    }
    // With no current row, or a silent one, the index is -1, item() gives null and nothing is
    // announced.
    QAccessibleInterface* current = item(indexOfRow(list_.currentRow()));
    if (current != nullptr) {
        QAccessibleEvent event(current, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface* listAccessible(ListBox* list)
{
    return new ListInterface(list);
}

} // namespace kestra::pm
