#pragma once

#include "platform/linux/ChildReaper.h"
#include "platform/linux/ErrorOr.h"
#include "platform/linux/MountQuery.h"

namespace kestra::linuxos {

// Starts a child making one mount's queries, which writes the mount's answers to answerFd and holds claimFd (-1 for
// none) while it lives. Both descriptors stay this process's to close. The child has its own
// copy of everything it reads, and blocks every signal the C library lets a program block.
ErrorOr<Child> startQueryChild(const MountIdentity& mount, int answerFd, int claimFd);

} // namespace kestra::linuxos
