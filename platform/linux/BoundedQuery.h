#pragma once

#include "platform/linux/ChildReaper.h"
#include "platform/linux/ErrorOr.h"
#include "platform/linux/MountQuery.h"
#include "platform/linux/System.h"

#include <chrono>

#include <sys/types.h>

namespace kestra::linuxos {

// How long a network or FUSE drive may take to answer.
inline constexpr std::chrono::seconds queryBound{2};

// All of one mount's queries, made by a child process that sends its answers through a
// pipe, so that a query stuck in the kernel holds the child and not this process. Several
// run at once: each has its own deadline. The child holds claim (a lock on the mount's
// entry of WaitingQueries) for as long as it lives, stuck or not.
class BoundedQuery {
public:
    static ErrorOr<BoundedQuery> start(const MountIdentity& mount, std::chrono::steady_clock::time_point deadline,
                                       ChildReaper& reaper, sys::FileDescriptor claim);

    BoundedQuery(BoundedQuery&& other) noexcept;
    BoundedQuery& operator=(BoundedQuery&&) = delete;
    BoundedQuery(const BoundedQuery&) = delete;
    BoundedQuery& operator=(const BoundedQuery&) = delete;
    // A child that has not answered is killed.
    // NOLINTNEXTLINE(bugprone-exception-escape): only adopting the pid allocates, and out of memory ends all
    ~BoundedQuery();

    // The answers; ETIMEDOUT when the deadline passed first (the child is then killed),
    // EIO when the child ended without answering.
    ErrorOr<MountAnswers> finish();

private:
    BoundedQuery(Child child, sys::FileDescriptor answers, std::chrono::steady_clock::time_point deadline,
                 ChildReaper& reaper);
    void release(bool kill);
    bool awaitEnd();

    Child child_;
    sys::FileDescriptor answers_;
    std::chrono::steady_clock::time_point deadline_;
    ChildReaper* reaper_ = nullptr;
};

} // namespace kestra::linuxos
