#pragma once

#include "app/StoredTables.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/WidgetHandles.h"
#include "report/ByteMath.h"
#include "survey/WindowedSurvey.h"
#include "tests/support/ShownDialog.h"
#include "tests/ui/ScriptedControlProgram.h"
#include "ui/MainDialogRun.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kestra::testing {

// A whole windowed run on scripted drives. run() opens the main dialog, hands it to the
// steps once it is shown, and presses Quit afterwards if the steps left it open.
class WindowedRun {
public:
    WindowedRun()
        : table_(std::make_unique<MessageTable>(windowedStoredTable))
        , survey(std::make_unique<WindowedSurvey>(*table_))
    {
    }

    void run(const std::function<void(QDialog& main)>& steps)
    {
        QTimer shown; // ends with this call, so it never fires in a later run
        shown.setSingleShot(true);
        QObject::connect(&shown, &QTimer::timeout, [&steps] {
            QPointer<QDialog> main = shownDialog();
            if (main.isNull()) {
                ADD_FAILURE() << "no main dialog shown";
                return;
            }
            steps(*main);
            if (!main.isNull() && main->isVisible()) {
                pm::WinSendMsg(pm::handleFromWidget(main), pm::WM_COMMAND, pm::MPFROMSHORT(103), pm::MPVOID());
            }
        });
        shown.start(0);
        runMainDialog(*survey, math, program, &program);
    }

    const char* entry(std::uint32_t number) const { return table_->entry(number); }

private:
    std::unique_ptr<MessageTable> table_;

public:
    std::unique_ptr<WindowedSurvey> survey;
    ByteMath math;
    ScriptedControlProgram program;
};

inline QWidget* control(QWidget& dialog, pm::ULONG id)
{
    return pm::widgetFromHandle(pm::WinWindowFromID(pm::handleFromWidget(&dialog), id));
}

inline QString labelText(QWidget& dialog, pm::ULONG id)
{
    auto* label = dynamic_cast<QLabel*>(control(dialog, id));
    return label == nullptr ? QString() : label->text();
}

inline QStringList listLines(QWidget& dialog)
{
    QStringList lines;
    if (auto* list = dynamic_cast<QListWidget*>(control(dialog, 101))) {
        for (int row = 0; row < list->count(); ++row) {
            lines << list->item(row)->text();
        }
    }
    return lines;
}

// Runs steps on the next modal dialog once it is shown (a dialog opened by a call that
// only returns when that dialog closes).
inline void onNextDialog(const std::function<void(QDialog& dialog)>& steps)
{
    QTimer::singleShot(0, [steps] {
        QPointer<QDialog> dialog = shownDialog();
        if (dialog.isNull()) {
            ADD_FAILURE() << "no dialog shown";
            return;
        }
        steps(*dialog);
    });
}

inline QString picturePath(const char* name)
{
    return QStringLiteral(KESTRA_UI_PICTURES) + u'/' + QString::fromLatin1(name);
}

} // namespace kestra::testing
