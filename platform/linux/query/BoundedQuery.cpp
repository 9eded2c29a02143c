#include "platform/linux/query/BoundedQuery.h"

#include "platform/linux/query/ChildAnswer.h"
#include "platform/linux/query/QueryChild.h"

#include <cerrno>

#include <fcntl.h>

namespace kestra::linuxos {

ErrorOr<BoundedQuery> BoundedQuery::start(const MountIdentity& mount, std::chrono::steady_clock::time_point deadline,
                                          ChildReaper& reaper, Claim claim)
{
    auto ends = sys::pipe2(O_CLOEXEC);
    if (ends.isError()) {
        return ends.error();
    }
    sys::FileDescriptor readEnd(ends.value()[0]);
    sys::FileDescriptor writeEnd(ends.value()[1]);
    auto child = startQueryChild(mount, writeEnd.get(), claim);
    if (child.isError()) {
        return child.error();
    }
    const bool claimed = claim.held();
    claim.handOver();
    return BoundedQuery(std::move(child.value()), std::move(readEnd), deadline, reaper, claimed);
}

BoundedQuery::BoundedQuery(Child child, sys::FileDescriptor answers, std::chrono::steady_clock::time_point deadline,
                           ChildReaper& reaper, bool claimed)
    : child_(std::move(child))
    , answers_(std::move(answers))
    , deadline_(deadline)
    , reaper_(&reaper)
    , claimed_(claimed)
{
}

BoundedQuery::BoundedQuery(BoundedQuery&& other) noexcept
    : child_(std::exchange(other.child_, Child{}))
    , answers_(std::move(other.answers_))
    , deadline_(other.deadline_)
    , reaper_(other.reaper_)
    , claimed_(other.claimed_)
{
}

// NOLINTNEXTLINE(bugprone-exception-escape): only adopting the pid allocates, and out of memory ends all
BoundedQuery::~BoundedQuery()
{
    if (child_.pid == 0) {
        return;
    }
    // A pipe that is readable means the child has written or ended: there is nothing to kill.
    auto done = sys::pollReadable(answers_.get(), std::chrono::steady_clock::time_point{});
    release(done.isError() || !done.value());
}

void BoundedQuery::release(bool unanswered)
{
    if (unanswered && !claimed_) {
        child_.kill();
    }
    reaper_->adopt(std::exchange(child_, Child{}));
    reaper_->reapEnded();
    answers_.reset();
}

ErrorOr<MountAnswers> BoundedQuery::finish()
{
    auto answers = readChildAnswer<MountAnswers>(answers_.get(), deadline_);
    if (answers.isError()) {
        // A child that ended without its answer has nothing left to ask.
        release(answers.error().code != EIO);
        return answers.error();
    }
    // Waited for, no zombie is left until the next survey.
    if (endedAfterAnswer(answers_.get(), deadline_)) {
        static_cast<void>(child_.reap(true));
        child_ = Child{}; // reaped: its stack is free
        answers_.reset();
    } else {
        release(false);
    }
    return answers;
}

} // namespace kestra::linuxos
