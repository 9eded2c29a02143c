#include "platform/linux/ChildReaper.h"

#include "platform/linux/System.h"

#include <algorithm>

#include <sys/wait.h>

namespace kestra::linuxos {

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
    std::erase_if(children_, [](const Child& child) {
        auto reaped = sys::waitpid(child.pid, nullptr, WNOHANG);
        // ECHILD: someone else reaped it (SIGCHLD ignored); it is gone all the same.
        return reaped.isError() || reaped.value() == child.pid;
    });
}

} // namespace kestra::linuxos
