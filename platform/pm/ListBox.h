#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/SaidLines.h"
#include "platform/pm/Window.h"

#include <QListWidget>
#include <memory>

namespace kestra::pm {

// A single-selection list box of text lines, each laid out by cell (CellText.h). The view
// shows a whole number of lines.
class ListBox : public QListWidget, public Window {
public:
    ListBox(const DLGTITEM& item, QWidget* parent);
    ~ListBox() override;

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    QWidget* widget() override { return this; }

    // Lines start textIndent pixels in from the outer left edge, the frame included.
    void setTextIndent(int textIndent);
    // Where an item's text begins, in viewport pixels.
    int textStart() const { return textStart_; }
    // A key pressed elsewhere in the dialog: Left and Right scroll the view sideways; the keys
    // that move among lines put the focus on the current line (the first said one in view when
    // there is none; Home and End move it to the first or last), so a screen reader speaks it.
    // Answers whether the key was taken.
    bool keyFromElsewhere(int key);
    // The height of one line, in pixels.
    int lineHeight() const;

    SaidLines& saidLines() { return *saidLines_; }

protected:
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void linesChanged();

    // The view shows only whole lines, as a list box adjusts itself: what is left below the last
    // whole line is a margin in the list's background.
    void fitWholeLines();

    int textStart_ = 0;
    std::unique_ptr<SaidLines> saidLines_;
    bool announcing_ = false;
};

} // namespace kestra::pm
