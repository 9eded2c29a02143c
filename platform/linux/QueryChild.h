#pragma once

#include "platform/linux/ChildStack.h"
#include "platform/linux/ErrorOr.h"
#include "platform/linux/MountQuery.h"

#include <sys/types.h>

namespace kestra::linuxos {

// A child making one mount's queries, and the memory it runs in.
struct QueryChild {
    pid_t pid = 0;
    ChildStack stack;
};

// Starts the child, which writes the mount's answers to answerFd and holds claimFd (-1 for
// none) while it lives. Both descriptors stay this process's to close. The child has its own
// copy of everything it reads, and blocks every signal the C library lets a program block.
ErrorOr<QueryChild> startQueryChild(const MountIdentity& mount, int answerFd, int claimFd);

} // namespace kestra::linuxos
