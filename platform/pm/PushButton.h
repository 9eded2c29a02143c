#pragma once

#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QPushButton>

namespace kestra::pm {

// A push button: a press sends WM_COMMAND, or WM_HELP for BS_HELP, to its owner.
class PushButton : public QPushButton, public Window {
public:
    PushButton(const DLGTITEM& item, QWidget* parent, HWND owner);

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    bool setText(const QString& text) override;
    QWidget* widget() override { return this; }

protected:
    bool event(QEvent* event) override;

private:
    void pressed();

    HWND owner_;
    ULONG style_;
};

// "~Refresh" to "&Refresh": the tilde marks the mnemonic, a literal ampersand stays one.
QString mnemonicText(const QString& text);

} // namespace kestra::pm
