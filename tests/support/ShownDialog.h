#pragma once

#include <QApplication>
#include <QDialog>

namespace kestra::testing {

// The dialog a user has before them: the modal one (an owned dialog over its owner), else the
// shown window of the program's own, which is modal to nothing.
inline QDialog* shownDialog()
{
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        return modal;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog->isVisible() && dialog->parentWidget() == nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace kestra::testing
