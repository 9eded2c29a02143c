#pragma once

#include "platform/linux/query/ClaimEntry.h"
#include "platform/linux/sys/System.h"

#include <chrono>
#include <cstddef>
#include <optional>

#include <sys/types.h>

namespace kestra::linuxos {

// One mount's entry, locked by this process and stamped with the time it was taken. Dropped
// while it holds the lock, it removes the entry; handed to a query's child, the child removes
// it on its way out. The folder's descriptor is borrowed from the WaitingQueries.
class Claim {
public:
    Claim() = default;
    Claim(Claim&& other) noexcept;
    Claim& operator=(Claim&& other) noexcept;
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    ~Claim() { drop(); }

    bool held() const { return lock_.get() != -1; }
    int lock() const { return lock_.get(); }
    int folder() const { return folder_; }
    const char* name() const { return name_; }
    // A child has its own descriptor of the lock now, and the entry is its to remove.
    void handOver();

private:
    friend class WaitingQueries;
    void drop();

    sys::FileDescriptor lock_;
    int folder_ = -1;
    char name_[claimNameBytes] = {};
};

// The queries of network and FUSE drives that are still waiting, across every run of this
// user: one entry per mount in a folder of the user's own on a tmpfs, the first of
// $XDG_RUNTIME_DIR/kestra, /run/user/UID/kestra (root: /run/kestra), /dev/shm/kestra-UID and
// /tmp/kestra-UID that is safely ours; one another user made first is passed over. The child
// of a query holds its mount's entry locked while it lives, so a query stuck in the kernel
// keeps it, and removes it when the query ends.
class WaitingQueries {
public:
    // The folder is found or made by the first claim: a survey whose drives all answer at once
    // (local block devices that the kernel or udev names) never looks for it. Where no place is
    // safely ours, nothing is tracked.
    WaitingQueries() = default;

    // How often a run looks again at a claim that is being asked now.
    static constexpr std::chrono::milliseconds retryEvery{10};

    enum class Found { claimed, asked, stuck, untracked };
    // claimed: claim holds the mount's entry, to be handed to the query. asked: another query
    // holds it, for less than the bound, and still did when deadline came (a deadline already
    // past looks once). stuck: another query has held it for longer than the bound: its server
    // is dead. untracked: no entry could be had.
    Found claim(int mountId, dev_t devno, std::chrono::steady_clock::time_point deadline, Claim& claim) const;

    // The folder's descriptor, -1 without one.
    int folder() const;

private:
    mutable std::optional<sys::FileDescriptor> folder_;
};

} // namespace kestra::linuxos
