#include "platform/linux/QueryChild.h"

#include "platform/linux/ChildIsolation.h"
#include "platform/linux/MountQueryWith.h"
#include "platform/linux/RawCalls.h"
#include "platform/linux/System.h"
#include "platform/linux/SystemCalls.h"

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
#include <unistd.h>

namespace kestra::linuxos {

namespace {

#if KESTRA_RAW_CALLS
// The kernel's calls themselves: the C library's wrappers set errno, which is in the
// parent's thread storage when the child shares its memory.
using ChildCalls = RawCalls;
#else
using ChildCalls = SystemCalls;
#endif

// The sanitizers keep state per thread that a child sharing memory would corrupt: there the
// child is forked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Forking copies the page tables of the whole program, and its first writes then copy pages:
// a child that shares the memory costs a fraction of that.
constexpr bool shareMemory = KESTRA_RAW_CALLS != 0 && !sanitized;

struct ChildTask {
    MountIdentity mount;
    int answerFd;
    int claimFd;
};

int runQuery(void* argument)
{
    const auto& task = *static_cast<const ChildTask*>(argument);
    int answerFd = isolateChild<ChildCalls>(task.answerFd, task.claimFd);
    MountAnswers answers;
    mountquery::queryMountPointWith<ChildCalls>(task.mount, answers);
    static_cast<void>(ChildCalls::write(answerFd, &answers, sizeof answers));
    return 0;
}

ErrorOr<pid_t> startChild(ChildTask& task, const ChildStack& stack)
{
    // valgrind ends a program that starts such a child; a sandbox or an emulator may refuse it,
    // and there a fork does the same. Out of memory or processes, a fork would fail too.
    if (shareMemory && RUNNING_ON_VALGRIND == 0) {
        auto pid = sys::clone(runQuery, stack.top(), CLONE_VM | SIGCHLD, &task);
        if (!pid.isError() || pid.error().code == EAGAIN || pid.error().code == ENOMEM) {
            return pid;
        }
    }
    auto pid = sys::fork();
    if (!pid.isError() && pid.value() == 0) {
        // Only async-signal-safe calls from here: the parent may have threads.
        runQuery(&task);
        _exit(0);
    }
    return pid;
}

// The child starts with every signal blocked: a handler would run the program's code, in the
// program's memory where the child shares it. SIGKILL still ends it.
ErrorOr<pid_t> startBlocked(ChildTask& task, const ChildStack& stack)
{
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    auto blocked = sys::threadSignalMask(SIG_SETMASK, &all, &old);
    if (blocked.isError()) {
        return blocked.error();
    }
    auto pid = startChild(task, stack);
    static_cast<void>(sys::threadSignalMask(SIG_SETMASK, &old, nullptr));
    return pid;
}

} // namespace

ErrorOr<Child> startQueryChild(const MountIdentity& mount, int answerFd, int claimFd)
{
    const std::size_t pathBytes = std::strlen(mount.path) + 1;
    auto stack = ChildStack::make(sizeof(ChildTask) + pathBytes);
    if (stack.isError()) {
        return stack.error();
    }
    auto* data = static_cast<char*>(stack.value().top());
    char* path = data + sizeof(ChildTask);
    std::memcpy(path, mount.path, pathBytes);
    auto* task = new (data) ChildTask{MountIdentity{path, mount.mountId, mount.devno, mount.remote}, answerFd, claimFd};
    auto pid = startBlocked(*task, stack.value());
    if (pid.isError()) {
        return pid.error();
    }
    return Child{pid.value(), std::move(stack.value())};
}

} // namespace kestra::linuxos
