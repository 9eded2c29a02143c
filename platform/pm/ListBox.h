#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QListWidget>

namespace kestra::pm {

// A single-selection list box of text lines, each laid out by cell (CellText.h). The view
// shows a whole number of lines.
class ListBox : public QListWidget, public Window {
public:
    ListBox(const DLGTITEM& item, QWidget* parent);

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    QWidget* widget() override { return this; }

    // Lines start textIndent pixels in from the outer left edge, the frame included.
    void setTextIndent(int textIndent);
    // Where an item's text begins, in viewport pixels.
    int textStart() const { return textStart_; }
    // Scrolls the view as a list box scrolls for a key: a line for the arrow keys, a page for
    // Page Up and Page Down, to either end for Home and End. Answers whether the key is one.
    bool scrollForKey(int key);
    // The height of one line, in pixels.
    int lineHeight() const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    // The view shows only whole lines, as a list box adjusts itself: what is left below the last
    // whole line is a margin in the list's background.
    void fitWholeLines();

    int textStart_ = 0;
};

} // namespace kestra::pm
