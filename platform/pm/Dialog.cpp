#include "platform/pm/Dialog.h"

#include "platform/pm/FrameHints.h"
#include "platform/pm/ListBox.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/Pointer.h"
#include "platform/pm/Presentation.h"
#include "platform/pm/PushButton.h"
#include "platform/pm/Slider.h"
#include "platform/pm/StaticText.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace kestra::pm {
namespace {

ULONG frameFlagsOf(const DLGTITEM& frame)
{
    const auto* data = static_cast<const FRAMECDATA*>(frame.ctlData);
    return data == nullptr ? 0 : data->flCreateFlags;
}

// A dialog of the desktop's own is the program's main window for the window manager (task bar,
// minimizing); one with an owner is a dialog kept above its owner.
Qt::WindowFlags windowFlagsFor(ULONG frameFlags, bool owned)
{
    // CustomizeWindowHint drops the default title and buttons, so the frame shows only what the
    // template's flags add below.
    Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint
        | Qt::MSWindowsFixedSizeDialogHint;
    if ((frameFlags & FCF_TITLEBAR) != 0) {
        flags |= Qt::WindowTitleHint;
    }
    if ((frameFlags & FCF_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((frameFlags & FCF_MINBUTTON) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    return flags;
}

} // namespace

Dialog::Dialog(const DLGTEMPLATE& dialogTemplate, PFNWP procedure, QWidget* owner)
    : QDialog(owner)
    , Window(dialogTemplate.frame.id)
    , template_(dialogTemplate)
    , procedure_(procedure)
{
    const DLGTITEM& frame = dialogTemplate.frame;
    ULONG frameFlags = frameFlagsOf(frame);
    setWindowFlags(windowFlagsFor(frameFlags, owner != nullptr));
    setWindowTitle(textFromPm(frame.text));
    applyPresParams(*this, frame.presParams);
    for (const DLGTITEM& item : dialogTemplate.children) {
        createChild(item);
    }
    if ((frameFlags & FCF_SYSMENU) != 0) {
        systemMenu_ = makeSystemMenu(frameFlags, frame.style);
    }
    keepInStepWithList();
    place();
}

Dialog::~Dialog() = default;

void Dialog::createChild(const DLGTITEM& item)
{
    Window* child = nullptr;
    switch (item.windowClass) {
    case WC_BUTTON:
        child = new PushButton(item, this, handle());
        break;
    case WC_STATIC:
        child = new StaticText(item, this);
        break;
    case WC_LISTBOX:
        child = new ListBox(item, this);
        break;
    case WC_SLIDER:
        child = new Slider(item, this, handle());
        break;
    default:
        return;
    }
    QWidget* shown = child->widget();
    applyPresParams(*shown, item.presParams);
    shown->setVisible((item.style & WS_VISIBLE) != 0);
    shown->installEventFilter(this);
    auto* list = dynamic_cast<ListBox*>(child);
    if (list != nullptr && (item.style & WS_TABSTOP) == 0 && scrollList_ == nullptr) {
        scrollList_ = list;
        scrollItem_ = &item;
    }
    children_.push_back(child);
    childItems_.push_back(&item);
}

// Statics in the list's font, over or under it, are lines of the same report: they are laid
// out by cell as its lines are and scroll sideways with it.
void Dialog::keepInStepWithList()
{
    if (scrollList_ == nullptr) {
        return;
    }
    std::vector<StaticText*> inStep;
    for (Window* child : children_) {
        auto* text = dynamic_cast<StaticText*>(child);
        if (text != nullptr && !text->showsIcon() && text->font() == scrollList_->font()) {
            text->showCells(0);
            inStep.push_back(text);
        }
    }
    connect(scrollList_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [inStep](int shift) {
        for (StaticText* text : inStep) {
            text->showCells(shift);
        }
    });
}

void Dialog::layOut(QSize room)
{
    const DLGTITEM& frame = template_.frame;
    const DialogUnits units = DialogUnits(font()).narrowedTo(frame.cx, room.width());
    const int height = units.y(frame.cy);
    // Too tall for the room: the list gives up lines (it scrolls), keeping at least one; what
    // stands above it stays, what stands below it moves up.
    int over = std::max(0, height - room.height());
    QRect listArea;
    if (scrollItem_ != nullptr) {
        listArea = units.rect(scrollItem_->x, scrollItem_->y, scrollItem_->cx, scrollItem_->cy, frame.cy);
        over = std::min(over, std::max(0, listArea.height() - 2 * scrollList_->lineHeight()));
    } else {
        over = 0;
    }
    for (std::size_t at = 0; at < children_.size(); ++at) {
        const DLGTITEM& item = *childItems_[at];
        QRect area = units.rect(item.x, item.y, item.cx, item.cy, frame.cy);
        auto* icon = dynamic_cast<StaticText*>(children_[at]);
        if (icon != nullptr && icon->showsIcon()) {
            // An icon static takes the icon's size and keeps its lower-left corner.
            area = QRect(area.left(), area.bottom() + 1 - systemIconSize, systemIconSize, systemIconSize);
        }
        if (&item == scrollItem_) {
            area.setBottom(area.bottom() - over);
            scrollList_->setTextIndent(units.x(item.x + 1) - units.x(item.x));
        } else if (scrollItem_ != nullptr && item.y < scrollItem_->y + scrollItem_->cy) {
            area.translate(0, -over);
        }
        children_[at]->widget()->setGeometry(area);
    }
    setFixedSize(units.x(frame.cx), height - over);
    fromLeft_ = units.x(frame.x);
    fromBottom_ = units.y(frame.y);
}

// A list box without a tab stop is never where the keys go, so the dialog scrolls it for the
// scrolling keys wherever the focus is.
bool Dialog::scrollsList(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || scrollList_ == nullptr) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && scrollList_->keyFromElsewhere(key->key());
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    return scrollsList(event) || QDialog::eventFilter(watched, event);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (!scrollsList(event)) {
        QDialog::keyPressEvent(event);
    }
}

void Dialog::place()
{
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        layOut(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        return;
    }
    // The frame's own edges are known once the window manager has framed the window; until
    // then an owner's frame is the best guess, else a title bar of the style's height.
    QMargins edges;
    if (ownEdgesKnown()) {
        edges = windowHandle()->frameMargins();
    } else if (parentWidget() != nullptr && parentWidget()->windowHandle() != nullptr) {
        edges = parentWidget()->windowHandle()->frameMargins();
    }
    placedEdges_ = edges;
    QMargins room = edges;
    if (room.isNull()) {
        const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
        room = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    }
    QRect desktop = screen->availableGeometry();
    layOut(desktop.size().shrunkBy(room));
    QSize whole = size().grownBy(edges);
    int left = std::min(desktop.left() + fromLeft_, desktop.right() + 1 - whole.width());
    int top = desktop.bottom() + 1 - fromBottom_ - whole.height();
    move(std::max(desktop.left(), left), std::max(desktop.top(), top));
}

// Once shown, the window's own edges hold, even none (a window manager that leaves it unframed);
// before that only where the platform has framed it already, as one without a window manager does.
bool Dialog::ownEdgesKnown() const
{
    return windowHandle() != nullptr && (windowHandle()->isVisible() || !windowHandle()->frameMargins().isNull());
}

bool Dialog::event(QEvent* event)
{
    bool framed = event->type() == QEvent::Move || event->type() == QEvent::Show;
    bool handled = QDialog::event(event);
    if (framed && ownEdgesKnown() && windowHandle()->frameMargins() != placedEdges_) {
        place();
    }
    return handled;
}

ULONG Dialog::run(void* createParams)
{
    HWND focus = NULLHANDLE;
    for (Window* child : children_) {
        if ((child->widget()->focusPolicy() & Qt::TabFocus) != 0) {
            focus = child->handle();
            break;
        }
    }
    message(WM_INITDLG, MPFROMHWND(focus), createParams);
    if (!dismissed_) {
        // An owned dialog shares its owner's Window List entry, and so its task-bar name.
        if (windowIconText().isEmpty() && parentWidget() != nullptr) {
            setWindowIconText(parentWidget()->windowIconText());
        }
        announceFixedFrame(*this);
        if (parentWidget() != nullptr) {
            // Modal to its owner alone, which gets no input while it is open.
            setWindowModality(Qt::WindowModal);
            exec();
        } else {
            // A window of the desktop's own has no owner to be modal to: the window manager is
            // told no modal state, and its input is processed until WinDismissDlg all the same.
            QEventLoop input;
            connect(this, &QDialog::finished, &input, &QEventLoop::quit);
            show();
            if (!dismissed_) {
                input.exec();
            }
        }
    }
    return result_;
}

void Dialog::dismiss(ULONG result)
{
    // Set before done, and needed besides it, because done cannot stop a loop that has not started
    // yet.
    dismissed_ = true;
    result_ = result;
    done(static_cast<int>(result));
}

MRESULT Dialog::message(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return procedure_ != nullptr ? procedure_(handle(), msg, mp1, mp2) : defaultMessage(msg, mp1, mp2);
}

MRESULT Dialog::defaultMessage(ULONG msg, MPARAM mp1, MPARAM)
{
    switch (msg) {
    case WM_SETICON:
        setWindowIcon(iconFromPointer(reinterpret_cast<HPOINTER>(mp1)));
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        // The command's ID, in the low half of mp1, becomes the value that run returns.
        dismiss(SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case WM_CLOSE:
        dismiss(DID_CANCEL);
        return MRFROMLONG(0);
    default:
        return MRFROMLONG(0);
    }
}

bool Dialog::setText(const QString& text)
{
    setWindowTitle(text);
    return true;
}

Window* Dialog::childFromId(ULONG id)
{
    if (id == FID_SYSMENU) {
        // Null when the template's frame has no system menu.
        return systemMenu_.get();
    }
    auto found = std::find_if(children_.begin(), children_.end(), [id](Window* child) { return child->id() == id; });
    return found == children_.end() ? nullptr : *found;
}

void Dialog::reject()
{
    // QDialog::reject is not called, so the procedure can keep the dialog open by not passing the
    // command on.
    WinSendMsg(handle(), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // Dismissing hides the dialog; the close itself is never accepted, so that no
    // window-closing logic of the application runs for a dialog still to be destroyed.
    event->ignore();
    WinSendMsg(handle(), WM_CLOSE, MPVOID(), MPVOID());
}

void Dialog::contextMenuEvent(QContextMenuEvent* event)
{
    if (!systemMenu_ || systemMenu_->items().empty() || !systemMenu_->items().front().subMenu) {
        return;
    }
    // The menu is built anew from the current items each time, so changes made by the procedure
    // show. popup returns at once, so the menu has to outlive this call and deletes itself on
    // closing.
    auto* offered = new QMenu(this);
    offered->setAttribute(Qt::WA_DeleteOnClose);
    for (const Menu::Item& item : systemMenu_->items().front().subMenu->items()) {
        if ((item.style & MIS_SEPARATOR) != 0) {
            offered->addSeparator();
            continue;
        }
        // Only the commands this window system lets a program carry out itself.
        QAction* action = nullptr;
        if (item.id == SC_MINIMIZE) {
            action = offered->addAction(mnemonicText(item.text), this, [this] { showMinimized(); });
        } else if (item.id == SC_CLOSE) {
            // close leads to closeEvent and so to WM_CLOSE, the same path as the frame's own
            // button.
            action = offered->addAction(mnemonicText(item.text), this, [this] { close(); });
        }
        if (action != nullptr) {
            action->setEnabled((item.attribute & MIA_DISABLED) == 0);
        }
    }
    offered->popup(event->globalPos());
}

} // namespace kestra::pm
