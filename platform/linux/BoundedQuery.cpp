#include "platform/linux/BoundedQuery.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestra::linuxos {

namespace {

// Leaves the child only the answer pipe (returned, at 3), its claim on the mount (at 4, so
// that the claim lasts as long as the child) and /dev/null on 0 to 2: a child stuck in the
// kernel must not keep the program's output or sockets open after the program has ended.
int isolateChild(int answerFd, int claimFd)
{
    constexpr int answerAt = 3;
    constexpr int claimAt = 4;
    auto answer = sys::duplicate(answerFd, 10);
    auto claim = claimFd != -1 ? sys::duplicate(claimFd, 10) : ErrorOr<int>(Error{"fcntl", EBADF});
    if (answer.isError()) {
        return answerFd;
    }
    static_cast<void>(sys::dup2(answer.value(), answerAt));
    int keep = answerAt;
    if (!claim.isError() && !sys::dup2(claim.value(), claimAt).isError()) {
        keep = claimAt;
    }
    static_cast<void>(sys::closeRange(static_cast<unsigned>(keep) + 1, ~0U));
    auto null = sys::open("/dev/null", O_RDWR);
    for (int standard = 0; standard < 3; ++standard) {
        if (null.isError()) {
            static_cast<void>(sys::close(standard));
        } else if (null.value() != standard) {
            static_cast<void>(sys::dup2(null.value(), standard));
        }
    }
    if (!null.isError() && null.value() > keep) {
        static_cast<void>(sys::close(null.value()));
    }
    return answerAt;
}

} // namespace

void ChildReaper::reapEnded()
{
    std::erase_if(children_, [](pid_t pid) {
        auto reaped = sys::waitpid(pid, nullptr, WNOHANG);
        // ECHILD: someone else reaped it (SIGCHLD ignored); it is gone all the same.
        return reaped.isError() || reaped.value() == pid;
    });
}

ErrorOr<BoundedQuery> BoundedQuery::start(const MountIdentity& mount, std::chrono::steady_clock::time_point deadline,
                                          ChildReaper& reaper, sys::FileDescriptor claim)
{
    auto ends = sys::pipe2(O_CLOEXEC);
    if (ends.isError()) {
        return ends.error();
    }
    sys::FileDescriptor readEnd(ends.value()[0]);
    sys::FileDescriptor writeEnd(ends.value()[1]);
    auto pid = sys::fork();
    if (pid.isError()) {
        return pid.error();
    }
    if (pid.value() == 0) {
        // Only async-signal-safe calls from here: the parent may have threads.
        int answerFd = isolateChild(writeEnd.release(), claim.release());
        MountAnswers answers = queryMountPoint(mount);
        static_cast<void>(sys::write(answerFd, &answers, sizeof answers));
        _exit(0);
    }
    return BoundedQuery(pid.value(), std::move(readEnd), deadline, reaper);
}

BoundedQuery::BoundedQuery(pid_t pid, sys::FileDescriptor answers, std::chrono::steady_clock::time_point deadline,
                           ChildReaper& reaper)
    : pid_(pid)
    , answers_(std::move(answers))
    , deadline_(deadline)
    , reaper_(&reaper)
{
}

BoundedQuery::BoundedQuery(BoundedQuery&& other) noexcept
    : pid_(std::exchange(other.pid_, 0))
    , answers_(std::move(other.answers_))
    , deadline_(other.deadline_)
    , reaper_(other.reaper_)
{
}

// NOLINTNEXTLINE(bugprone-exception-escape): only adopting the pid allocates, and out of memory ends all
BoundedQuery::~BoundedQuery()
{
    if (pid_ == 0) {
        return;
    }
    // A pipe that is readable means the child has written or ended: it must not be
    // killed, its pid may already be free when SIGCHLD is ignored.
    auto done = sys::pollReadable(answers_.get(), std::chrono::steady_clock::time_point{});
    release(done.isError() || !done.value());
}

void BoundedQuery::release(bool kill)
{
    // The write end is open only while the child lives, so its pid is still its own.
    if (kill) {
        static_cast<void>(sys::kill(pid_, SIGKILL));
    }
    reaper_->adopt(std::exchange(pid_, 0));
    reaper_->reapEnded();
    answers_.reset();
}

ErrorOr<MountAnswers> BoundedQuery::finish()
{
    auto ready = sys::pollReadable(answers_.get(), deadline_);
    if (ready.isError()) {
        release(true);
        return ready.error();
    }
    if (!ready.value()) {
        release(true);
        return Error{"poll", ETIMEDOUT};
    }
    MountAnswers answers;
    auto* bytes = reinterpret_cast<char*>(&answers);
    std::size_t got = 0;
    while (got < sizeof answers) {
        auto part = sys::read(answers_.get(), bytes + got, sizeof answers - got);
        if (part.isError() || part.value() == 0) {
            break;
        }
        got += part.value();
    }
    if (got < sizeof answers) {
        release(false);
        return Error{"read", EIO};
    }
    if (awaitEnd()) {
        static_cast<void>(sys::waitpid(std::exchange(pid_, 0), nullptr, 0));
        answers_.reset();
    } else {
        release(false);
    }
    return answers;
}

// The child closes its end of the pipe only by ending, so after end of file waiting for it
// is short, and no zombie is left until the next survey.
bool BoundedQuery::awaitEnd()
{
    auto ready = sys::pollReadable(answers_.get(), deadline_);
    if (ready.isError() || !ready.value()) {
        return false;
    }
    char more = 0;
    auto part = sys::read(answers_.get(), &more, 1);
    return !part.isError() && part.value() == 0;
}

} // namespace kestra::linuxos
