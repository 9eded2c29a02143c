#include "platform/pm/PmDos.h"

#include "platform/pm/PmAdditions.h"

#include <QApplication>
#include <utility>

namespace kestra::pm {
namespace {

std::function<void(ULONG, ULONG)>& observer()
{
    static std::function<void(ULONG, ULONG)> current;
    return current;
}

} // namespace

// The window system's bell has neither pitch nor length; an observer sees both.
APIRET DosBeep(ULONG frequency, ULONG duration)
{
    if (observer()) {
        observer()(frequency, duration);
    } else {
        QApplication::beep();
    }
    return 0;
}

void setBeepObserver(std::function<void(ULONG frequency, ULONG duration)> next)
{
    observer() = std::move(next);
}

} // namespace kestra::pm
