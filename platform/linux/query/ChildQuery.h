#pragma once

#include "platform/linux/query/ClaimEntry.h"
#include "platform/linux/query/MountQuery.h"

namespace kestra::linuxos {

// What a query's child is given, in memory of its own (the child may outlive this process).
struct ChildTask {
    MountIdentity mount;
    int answerFd = -1;
    // The claim's lock, the claims' folder and the entry's name; -1 for no claim.
    int claimFd = -1;
    int folderFd = -1;
    char claimName[claimNameBytes] = {};
};

// The whole run of a query's child, given its ChildTask: isolates its descriptors, asks the
// mount, writes the answers and removes its claim's entry while it still holds it. Built in a
// file of its own that calls nothing but the kernel and a few memory functions (a test reads
// its symbols), since the child may share this process's memory.
int runQueryChild(void* argument);

} // namespace kestra::linuxos
