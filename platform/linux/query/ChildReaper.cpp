#include "platform/linux/query/ChildReaper.h"

#include <algorithm>
#include <cerrno>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace kestra::linuxos {

void Child::kill() const
{
    if (pidfd.get() != -1 && syscall(SYS_pidfd_send_signal, pidfd.get(), SIGKILL, nullptr, 0) == 0) {
        return;
    }
    if (pidfd.get() == -1 || errno == ENOSYS) {
        static_cast<void>(sys::kill(pid, SIGKILL));
    }
}

bool Child::reap(bool block) const
{
    const int flags = WEXITED | (block ? 0 : WNOHANG);
    if (pidfd.get() != -1) {
        siginfo_t ended{};
        int result = 0;
        do {
            result = waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd.get()), &ended, flags);
        } while (result == -1 && errno == EINTR);
        // EINVAL: a kernel with pidfds that cannot wait for one yet (before 5.4).
        if (result == 0 || errno != EINVAL) {
            // ECHILD: someone else reaped it (SIGCHLD ignored); it is gone all the same.
            return result == -1 || ended.si_pid != 0;
        }
    }
    auto reaped = sys::waitpid(pid, nullptr, block ? 0 : WNOHANG);
    return reaped.isError() || reaped.value() == pid;
}

// NOLINTNEXTLINE(bugprone-exception-escape): reaping neither allocates nor throws
ChildReaper::~ChildReaper()
{
    reapEnded();
    // Those still stuck keep their memory: they may wake and run on it.
    for (Child& child : children_) {
        child.stack.abandon();
    }
}

void ChildReaper::adopt(Child child)
{
    children_.push_back(std::move(child));
}

void ChildReaper::reapEnded()
{
    std::erase_if(children_, [](const Child& child) { return child.reap(false); });
}

} // namespace kestra::linuxos
