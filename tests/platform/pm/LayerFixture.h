#pragma once

#include "platform/pm/PmAdditions.h"
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmResources.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/WidgetHandles.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kestra::pm::testing {

// A small dialog of every control class the layer makes, and a procedure run by a script.
inline constexpr USHORT testDialogId = 500;
inline constexpr USHORT buttonId = 10;
inline constexpr USHORT helpId = 11;
inline constexpr USHORT listId = 12;
inline constexpr USHORT textId = 13;
inline constexpr USHORT sliderId = 14;
inline constexpr USHORT iconStaticId = 15;
inline constexpr ULONG pointerId = 77;

struct Message {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

// What the test procedure saw, and what it does: by default the window system's default.
struct Script {
    std::vector<Message> seen;
    std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM)> answer;
};

Script& script();
MRESULT scriptedProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// Binds the test templates and pointer; pointer images are made from QImages of the given sizes.
void bindTestResources();

// WinDlgBox of the test dialog; steps run once it is shown, then it is dismissed if still open.
// A dialog that the event loop runs without showing it fails the test.
ULONG runTestDialog(const std::function<void(QDialog& dialog)>& steps, void* createParams = nullptr);

QWidget* child(QWidget& dialog, ULONG id);

} // namespace kestra::pm::testing
