/*
 * Shows a template's push button as a QPushButton and reports its presses to the owner. Qt's
 * clicked signal leads to pressed(), which sends the message chosen by the style with the button's
 * id.
 */
#include "platform/pm/PushButton.h"

#include "platform/pm/PmStyles.h"
#include "platform/pm/PmWin.h"

#include <QShortcutEvent>

namespace kestra::pm {

QString mnemonicText(const QString& text)
{
    QString shown = text;
    // Ampersands are doubled before tildes are turned: "~Save & exit" becomes "&Save && exit". In
    // the other order the mnemonic's own ampersand would be doubled too.
    shown.replace(u'&', QStringLiteral("&&"));
    shown.replace(u'~', u'&');
    return shown;
}

PushButton::PushButton(const DLGTITEM& item, QWidget* parent, HWND owner)
    : QPushButton(parent)
    , Window(item.id)
    , owner_(owner)
    , style_(item.style)
{
    QPushButton::setText(mnemonicText(textFromPm(item.text)));
    setDefault((item.style & BS_DEFAULT) != 0);
    setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    connect(this, &QPushButton::clicked, this, [this] { pressed(); });
}

// A mnemonic moves the focus to its button before pressing it.
bool PushButton::event(QEvent* event)
{
    // A mnemonic shared by several widgets is ambiguous and is left to QPushButton, as it presses
    // nothing yet.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()
        && focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::ShortcutFocusReason);
    }
    return QPushButton::event(event);
}

void PushButton::pressed()
{
    ULONG msg = (style_ & BS_HELP) != 0 ? WM_HELP : WM_COMMAND;
    WinSendMsg(owner_, msg, MPFROMSHORT(id()), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

MRESULT PushButton::message(ULONG, MPARAM, MPARAM)
{
    return MRFROMLONG(0);
}

bool PushButton::setText(const QString& text)
{
    QPushButton::setText(mnemonicText(text));
    return true;
}

} // namespace kestra::pm
