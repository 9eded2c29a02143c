#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QLabel>

namespace kestra::pm {

// A static: SS_TEXT shows one line of plain text from its top left; SS_ICON shows the
// pointer resource its text names, at the system icon size from its lower-left corner.
class StaticText : public QLabel, public Window {
public:
    StaticText(const DLGTITEM& item, QWidget* parent);

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    bool setText(const QString& text) override;
    QWidget* widget() override { return this; }

    bool showsIcon() const { return icon_; }
    // Its text laid out by cell (CellText.h), shifted left by shift pixels: a line of a report
    // kept in step with the list it heads.
    void showCells(int shift);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool icon_;
    bool cells_ = false;
    int shift_ = 0;
};

} // namespace kestra::pm
