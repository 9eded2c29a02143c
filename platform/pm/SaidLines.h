#pragma once

#include <QAccessible>
#include <QString>
#include <vector>

class QAccessibleInterface;

namespace kestra::pm {

class ListBox;

// The lines of a list box as a screen reader has them: each said line is an item (one made
// silent, a separator, is none) named by its spoken text, with no action. Announces a change of
// the items (children-changed, name-changed) and the focus on the current line.
class SaidLines {
public:
    explicit SaidLines(ListBox& list);
    ~SaidLines();
    SaidLines(const SaidLines&) = delete;
    SaidLines& operator=(const SaidLines&) = delete;

    int count() const;
    // Whether the item of a said line answers: while it is one, and while its end is announced.
    bool answers(int index) const;
    // The item of a said line, made on first use; nullptr past the end.
    QAccessibleInterface* item(int index);
    int indexOfItem(const QAccessibleInterface* item) const;
    int rowOf(int index) const;
    // The said line a row shows, or -1.
    int indexOfRow(int row) const;
    ListBox& list() const { return list_; }

    // Sends what changed since the last announcement: items gone, names changed, items added.
    void announceChanges();
    void announceFocus();

private:
    std::vector<int> saidRows() const;
    QString nameOfRow(int row) const;

    ListBox& list_;
    std::vector<QAccessible::Id> items_;
    std::vector<QString> announced_;
    int goneAnnounced_ = -1;
};

// The list box's accessible interface, for the layer's factory.
QAccessibleInterface* listAccessible(ListBox* list);

} // namespace kestra::pm
