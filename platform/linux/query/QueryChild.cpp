#include "platform/linux/query/QueryChild.h"

#include "platform/linux/query/ChildQuery.h"
#include "platform/linux/query/EverySignalBlocked.h"
#include "platform/linux/sys/System.h"

#include <cerrno>
#include <cstring>
#include <new>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestra::linuxos {

namespace {

QueryChildrenStarted started;

// The pidfd of a forked child. The pid is still the child's: nobody else reaps it, unless
// SIGCHLD is ignored, and then no pidfd is asked for.
sys::FileDescriptor pidfdOfForked(pid_t pid)
{
    struct sigaction action {};
    if (sigaction(SIGCHLD, nullptr, &action) != 0 || action.sa_handler == SIG_IGN
        || (action.sa_flags & SA_NOCLDWAIT) != 0) {
        return {};
    }
    const long pidfd = syscall(SYS_pidfd_open, pid, 0);
    return sys::FileDescriptor(pidfd < 0 ? -1 : static_cast<int>(pidfd));
}

ErrorOr<Child> startChild(ChildTask& task, ChildStack& stack)
{
    // valgrind ends a program that starts such a child; a sandbox or an emulator may refuse it,
    // and there a fork does the same. Out of memory or processes, a fork would fail too.
    if (queryChildMayShareMemory && RUNNING_ON_VALGRIND == 0) {
        // Kernels before 5.2 ignore CLONE_PIDFD and leave the slot as it was.
        int pidfd = -1;
        const pid_t pid = ::clone(runQueryChild, stack.top(), CLONE_VM | CLONE_PIDFD | SIGCHLD, &task, &pidfd);
        if (pid != -1) {
            ++started.shared;
            return Child{pid, sys::FileDescriptor(pidfd), std::move(stack), true};
        }
        if (errno == EAGAIN || errno == ENOMEM) {
            return Error{"clone", errno};
        }
    }
    auto pid = sys::fork();
    if (pid.isError()) {
        return pid.error();
    }
    if (pid.value() == 0) {
        // Only async-signal-safe calls from here: the parent may have threads.
        runQueryChild(&task);
        _exit(0);
    }
    ++started.copied;
    return Child{pid.value(), pidfdOfForked(pid.value()), std::move(stack), false};
}

} // namespace

ErrorOr<Child> startQueryChild(const MountIdentity& mount, int answerFd, const Claim& claim)
{
    const std::size_t pathBytes = std::strlen(mount.path) + 1;
    auto stack = ChildStack::make(sizeof(ChildTask) + pathBytes);
    if (stack.isError()) {
        return stack.error();
    }
    auto* data = static_cast<char*>(stack.value().top());
    char* path = data + sizeof(ChildTask);
    std::memcpy(path, mount.path, pathBytes);
    auto* task = new (data) ChildTask{MountIdentity{path, mount.mountId, mount.devno, mount.remote}, answerFd};
    if (claim.held()) {
        task->claimFd = claim.lock();
        task->folderFd = claim.folder();
        std::memcpy(task->claimName, claim.name(), sizeof task->claimName);
    }
    auto child = withEverySignalBlocked([&] { return startChild(*task, stack.value()); });
    // A new child started on this CPU waits there until this process blocks. Given the CPU now, it
    // sends its query at once and the server answers while the local drives are asked.
    sched_yield();
    return child;
}

QueryChildrenStarted queryChildrenStarted()
{
    return started;
}

} // namespace kestra::linuxos
