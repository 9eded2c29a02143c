#pragma once

#include "platform/linux/query/ChildStack.h"
#include "platform/linux/sys/System.h"

#include <vector>

#include <sys/types.h>

namespace kestra::linuxos {

// A child process and the memory it runs in, which must outlive it. Where the kernel gives
// one, the child is known by a pidfd, which names it and no later process of the same pid.
struct Child {
    pid_t pid = 0;
    sys::FileDescriptor pidfd;
    ChildStack stack;
    bool sharesMemory = false;

    void kill() const;
    // Whether it has ended and been waited for; block waits until it ends.
    bool reap(bool block) const;
};

// Children that ended or were left behind, waiting to be reaped, with the memory they ran in.
// Reaping never blocks: a child stuck in the kernel stays here, and the program can still end.
class ChildReaper {
public:
    ChildReaper() = default;
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;
    ~ChildReaper(); // NOLINT(bugprone-exception-escape): reaping neither allocates nor throws

    void adopt(Child child);
    void reapEnded();

private:
    std::vector<Child> children_;
};

} // namespace kestra::linuxos
