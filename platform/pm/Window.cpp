#include "platform/pm/Window.h"

#include <unordered_map>

namespace kestra::pm {
namespace {

std::unordered_map<HWND, Window*>& windows()
{
    static std::unordered_map<HWND, Window*> table;
    return table;
}

} // namespace

LHANDLE nextHandle()
{
    // Above HWND_DESKTOP; never 0 (NULLHANDLE).
    static LHANDLE last = 0x10000;
    return ++last;
}

Window::Window(USHORT id) : handle_(nextHandle()), id_(id)
{
    windows().emplace(handle_, this);
}

Window::~Window()
{
    windows().erase(handle_);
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
    auto found = windows().find(handle);
    return found == windows().end() ? nullptr : found->second;
}

QString textFromPm(PCSZ text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

} // namespace kestra::pm
