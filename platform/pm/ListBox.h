#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QListWidget>

namespace kestra::pm {

// A single-selection list box of text lines. Its lines start textIndent pixels in from
// the outer left edge, the frame included.
class ListBox : public QListWidget, public Window {
public:
    ListBox(const DLGTITEM& item, QWidget* parent, int textIndent);

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    QWidget* widget() override { return this; }

    // Where an item's text begins, in viewport pixels.
    int textStart() const { return textStart_; }

private:
    int textStart_;
};

} // namespace kestra::pm
