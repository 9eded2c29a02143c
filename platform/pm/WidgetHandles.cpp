/*
 * Crosses between window handles and the Qt widgets that show them.
 */
#include "platform/pm/WidgetHandles.h"

#include "platform/pm/Window.h"

#include <QWidget>

namespace kestra::pm {

QWidget* widgetFromHandle(HWND window)
{
    Window* found = windowFromHandle(window);
    return found == nullptr ? nullptr : found->widget();
}

HWND handleFromWidget(const QWidget* widget)
{
    // A cast across two unrelated bases, so it must be dynamic; a plain widget gives NULLHANDLE.
    const auto* window = dynamic_cast<const Window*>(widget);
    return window == nullptr ? NULLHANDLE : window->handle();
}

} // namespace kestra::pm
