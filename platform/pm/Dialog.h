#pragma once

#include "platform/pm/DialogUnits.h"
#include "platform/pm/Menu.h"
#include "platform/pm/PmResources.h"
#include "platform/pm/Window.h"

#include <QDialog>
#include <QMargins>
#include <memory>
#include <vector>

namespace kestra::pm {

class ListBox;

// A dialog made from a template and driven by its dialog procedure. Escape sends
// WM_COMMAND DID_CANCEL, a close request from the frame WM_CLOSE; what remains of the
// system menu is offered as the dialog's context menu, as far as its commands work here.
// The scrolling keys scroll its list box without a tab stop from anywhere in the dialog.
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
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createChild(const DLGTITEM& item);
    void keepInStepWithList();
    // The template in dialog units, fitted to room: narrowed where it is wider, its list
    // shortened where it is taller; the fonts stay as they are.
    void layOut(QSize room);
    // The whole frame on the screen's usable area, placed from its lower left as the
    // template says; again when the window manager's frame turns out other than assumed.
    void place();
    bool ownEdgesKnown() const;
    bool scrollsList(QEvent* event);

    const DLGTEMPLATE& template_;
    PFNWP procedure_;
    std::vector<Window*> children_; // template order; owned as Qt children
    std::vector<const DLGTITEM*> childItems_;
    std::unique_ptr<Menu> systemMenu_;
    ListBox* scrollList_ = nullptr;
    const DLGTITEM* scrollItem_ = nullptr;
    int fromLeft_ = 0;
    int fromBottom_ = 0;
    QMargins placedEdges_;
    bool dismissed_ = false;
    ULONG result_ = 0;
};

} // namespace kestra::pm
