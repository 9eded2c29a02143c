#include "platform/linux/query/ChildQuery.h"

#include "platform/linux/query/ChildIsolation.h"
#include "platform/linux/query/MountQueryWith.h"
#include "platform/linux/query/RawCalls.h"

#if !KESTRA_RAW_CALLS
#include "platform/linux/sys/SystemCalls.h"
#endif

namespace kestra::linuxos {

namespace {

// A type of this file alone: every template the child runs is instantiated for it here, with
// this file's options, and no other file's copy of them can be linked in its place.
#if KESTRA_RAW_CALLS
// The kernel's calls themselves: the C library's wrappers set errno, which is in the parent's
// thread storage when the child shares its memory.
struct ChildCalls : RawCalls {};
#else
// Without them the child is always forked, with memory of its own.
struct ChildCalls : SystemCalls {};
#endif

} // namespace

int runQueryChild(void* argument)
{
    const auto& task = *static_cast<const ChildTask*>(argument);
    const KeptDescriptors kept = isolateChild<ChildCalls>(task.answerFd, task.claimFd, task.folderFd);
    MountAnswers answers;
    mountquery::queryMountPointWith<ChildCalls>(task.mount, answers);
    static_cast<void>(ChildCalls::write(kept.answer, &answers, sizeof answers));
    if (kept.claim != -1 && kept.folder != -1) {
        removeClaimEntry<ChildCalls>(kept.folder, task.claimName, kept.claim);
    }
    return 0;
}

} // namespace kestra::linuxos
