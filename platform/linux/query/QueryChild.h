#pragma once

#include "platform/linux/query/ChildReaper.h"
#include "platform/linux/query/MountQuery.h"
#include "platform/linux/query/RawCalls.h"
#include "platform/linux/query/WaitingQueries.h"
#include "platform/linux/sys/ErrorOr.h"

namespace kestra::linuxos {

// Whether a query's child shares this process's memory. Only in a build known to carry no
// instrumentation (sanitizers, coverage counters keep state a second process in the same
// memory would corrupt; no compiler macro tells all of them, so the build says it), and only
// on x86_64, where that child's tests have run; elsewhere the child is forked.
#if defined(KESTRA_UNINSTRUMENTED) && KESTRA_UNINSTRUMENTED && KESTRA_RAW_CALLS && defined(__x86_64__)
inline constexpr bool queryChildMayShareMemory = true;
#else
inline constexpr bool queryChildMayShareMemory = false;
#endif

// Starts a child making one mount's queries, which writes the mount's answers to answerFd and,
// given a held claim, holds it while it lives and removes its entry on its way out. answerFd
// and the claim stay this process's to close. The child has its own copy of everything it
// reads, and blocks every signal.
ErrorOr<Child> startQueryChild(const MountIdentity& mount, int answerFd, const Claim& claim);

// How many query children this process has started, by the memory they ran in.
struct QueryChildrenStarted {
    unsigned shared = 0;
    unsigned copied = 0;
};
QueryChildrenStarted queryChildrenStarted();

} // namespace kestra::linuxos
