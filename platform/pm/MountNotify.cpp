#include "platform/pm/PmAdditions.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/Window.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace kestra::pm {
namespace {

// The kernel marks the mount table's file with an exceptional condition (POLLPRI) once after
// each change of the mount namespace; the event loop watches for it, so waiting costs nothing.
// A notice starts a short wait, and the message goes when it ends: a burst of changes gives one
// message for what came in the wait and at most one more for the rest.
class MountWatch : public QObject {
public:
    MountWatch(QWidget* window, HWND handle, ULONG msg, int table)
        : QObject(window)
        , table_(table)
        , notifier_(table, QSocketNotifier::Exception, this)
    {
        settle_.setSingleShot(true);
        settle_.setInterval(settleMilliseconds);
        connect(&settle_, &QTimer::timeout, this, [handle, msg] { WinPostMsg(handle, msg, MPVOID(), MPVOID()); });
        connect(&notifier_, &QSocketNotifier::activated, this, [this] {
            if (!settle_.isActive()) {
                settle_.start();
            }
        });
    }

    ~MountWatch() override
    {
        notifier_.setEnabled(false);
        ::close(table_);
    }

    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

private:
    static constexpr int settleMilliseconds = 500;

    int table_;
    QSocketNotifier notifier_;
    QTimer settle_;
};

} // namespace

BOOL WinStartMountNotify(HWND window, ULONG msg)
{
    Window* target = windowFromHandle(window);
    if (target == nullptr || target->widget() == nullptr) {
        return FALSE;
    }
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (table < 0) {
        return FALSE;
    }
    new MountWatch(target->widget(), window, msg, table);
    return TRUE;
}

} // namespace kestra::pm
