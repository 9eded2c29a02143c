#pragma once

#include "platform/pm/DialogUnits.h"
#include "platform/pm/Menu.h"
#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace kestra::pm {

// A dialog made from a template and driven by its dialog procedure. Escape sends
// WM_COMMAND DID_CANCEL, a close request from the frame WM_CLOSE; what remains of the
// system menu is offered as the dialog's context menu, as far as its commands work here.
class Dialog : public QDialog, public Window {
public:
    Dialog(const DLGTEMPLATE& dialogTemplate, PFNWP procedure, QWidget* owner);
    ~Dialog() override;

    // Sends WM_INITDLG; then, unless the procedure dismissed it already, shows the dialog
    // and processes its input until WinDismissDlg.
    ULONG run(void* createParams);
    void dismiss(ULONG result);
    MRESULT defaultMessage(ULONG msg, MPARAM mp1, MPARAM mp2);

    MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    bool setText(const QString& text) override;
    Window* childFromId(ULONG id) override;
    QWidget* widget() override { return this; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createChild(const DLGTITEM& item, const DialogUnits& units, SHORT dialogCy);
    void place(const DLGTITEM& frame, const DialogUnits& units);

    PFNWP procedure_;
    std::vector<Window*> children_; // template order; owned as Qt children
    std::unique_ptr<Menu> systemMenu_;
    bool dismissed_ = false;
    ULONG result_ = 0;
};

} // namespace kestra::pm
