#pragma once

#include "platform/pm/PmTypes.h"

#include <QString>

class QWidget;

namespace kestra::pm {

// One window of the layer: a handle, an id among its siblings and its messages.
// Registers its handle on construction and withdraws it on destruction.
class Window {
public:
    explicit Window(USHORT id);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }
    USHORT id() const { return id_; }

    virtual MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2) = 0;
    virtual bool setText(const QString& text);
    virtual Window* childFromId(ULONG id);
    // The widget that shows it; nullptr for a window with no widget of its own (a menu).
    virtual QWidget* widget() = 0;

private:
    HWND handle_;
    USHORT id_;
};

Window* windowFromHandle(HWND handle);

// Outside input shown by a control: 8-bit text taken as UTF-8.
QString textFromPm(PCSZ text);

} // namespace kestra::pm
