#pragma once

#include "platform/linux/System.h"

#include <sys/types.h>

namespace kestra::linuxos {

// The queries of network and FUSE drives that are still waiting, across every run of this
// user: one lock file per mount in a folder of the user's own ($XDG_RUNTIME_DIR/kestra, or
// /tmp/kestra-UID made with mode 0700). The child of a query holds its mount's lock while
// it lives, so a query stuck in the kernel keeps it, and the kernel lets go of it when the
// query ends. An entry that nobody holds counts as none, whatever it holds or whoever left
// it; one that is not a plain file of ours is replaced.
class WaitingQueries {
public:
    // Finds or makes the folder; without one that is safely ours, nothing is tracked.
    WaitingQueries();

    enum class Claim { claimed, waiting, untracked };
    // claimed: lock holds the mount's entry, to be handed to the query. waiting: an earlier
    // query of that mount still holds it. untracked: no entry could be had.
    Claim claim(int mountId, dev_t devno, sys::FileDescriptor& lock) const;

private:
    sys::FileDescriptor folder_;
};

} // namespace kestra::linuxos
