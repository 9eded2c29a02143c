/*
 * Keeps the table that turns an HWND back into its Window, and the answers a window gives unless
 * its class overrides them.
 */
#include "platform/pm/Window.h"

#include "platform/pm/HandleTable.h"

namespace kestra::pm {
namespace {

HandleTable<Window*>& windows()
{
    static HandleTable<Window*> table;
    return table;
}

} // namespace

// The handle can be found before the derived constructor has run, so no message may reach it until
// then.
Window::Window(USHORT id)
    : handle_(windows().add(this))
    , id_(id)
{
}

Window::~Window()
{
    windows().remove(handle_);
}

bool Window::setText(const QString&)
{
    return false;
}

Window* Window::childFromId(ULONG)
{
    return nullptr;
}

Window* windowFromHandle(HWND handle)
{
    return windows().find(handle);
}

QString textFromPm(PCSZ text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

} // namespace kestra::pm
