#pragma once

#include "platform/linux/query/ChildReaper.h"
#include "platform/linux/query/MountQuery.h"
#include "platform/linux/query/QueryBound.h"
#include "platform/linux/query/WaitingQueries.h"
#include "platform/linux/sys/ErrorOr.h"
#include "platform/linux/sys/System.h"

#include <chrono>

#include <sys/types.h>

namespace kestra::linuxos {

// All of one mount's queries, made by a child process that sends its answers through a
// pipe, so that a query stuck in the kernel holds the child and not this process. Several
// run at once, all to the survey's one deadline. The child holds claim (the mount's entry of
// WaitingQueries) for as long as it lives, stuck or not, and removes it when its query ends:
// a child with a claim is never killed, or its claim would go with it while the server is
// still dead, and the next run would wait for it again.
class BoundedQuery {
public:
    static ErrorOr<BoundedQuery> start(const MountIdentity& mount, std::chrono::steady_clock::time_point deadline,
                                       ChildReaper& reaper, Claim claim);

    BoundedQuery(BoundedQuery&& other) noexcept;
    BoundedQuery& operator=(BoundedQuery&&) = delete;
    BoundedQuery(const BoundedQuery&) = delete;
    BoundedQuery& operator=(const BoundedQuery&) = delete;
    // A child without a claim that has not answered is killed.
    // NOLINTNEXTLINE(bugprone-exception-escape): only adopting the pid allocates, and out of memory ends all
    ~BoundedQuery();

    // The answers; ETIMEDOUT when the deadline passed first, EIO when the child ended without
    // answering.
    ErrorOr<MountAnswers> finish();

private:
    BoundedQuery(Child child, sys::FileDescriptor answers, std::chrono::steady_clock::time_point deadline,
                 ChildReaper& reaper, bool claimed);
    void release(bool unanswered);

    Child child_;
    sys::FileDescriptor answers_;
    std::chrono::steady_clock::time_point deadline_;
    ChildReaper* reaper_ = nullptr;
    bool claimed_ = false;
};

} // namespace kestra::linuxos
