#pragma once

#include "platform/linux/ChildStack.h"

#include <vector>

#include <sys/types.h>

namespace kestra::linuxos {

// A child process and the memory it runs in, which must outlive it.
struct Child {
    pid_t pid = 0;
    ChildStack stack;
};

// Children that ended or were killed, waiting to be reaped, with the memory they ran in.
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
