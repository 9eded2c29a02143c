#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/resource.h>

namespace kestra::linuxos {

// Before Linux 5.9 there is no close_range: each descriptor the limit allows is closed.
template <typename Calls>
void closeAbove(int keep)
{
    if (!Calls::closeRange(static_cast<unsigned>(keep) + 1, ~0U).isError()) {
        return;
    }
    // A cap for limits raised far past what programs open (fs.nr_open's default, 2^20).
    constexpr rlim_t defaultLimit = 1024;
    constexpr rlim_t mostLimit = rlim_t{1} << 20;
    auto limit = Calls::fileLimit();
    rlim_t end = limit.isError() ? defaultLimit : limit.value().rlim_cur;
    if (end > mostLimit) {
        end = mostLimit;
    }
    for (rlim_t fd = static_cast<rlim_t>(keep) + 1; fd < end; ++fd) {
        static_cast<void>(Calls::close(static_cast<int>(fd)));
    }
}

// Where a child's descriptors are once isolated; -1 for one it was not given or could not keep.
struct KeptDescriptors {
    int answer = -1;
    int claim = -1;
    int folder = -1;
};

// Leaves a query's child only the answer pipe (at 3), its claim on the mount (at 4, so that
// the claim lasts as long as the child), the claims' folder (at 5, to remove the claim's entry
// on the way out) and /dev/null on 0 to 2: a child stuck in the kernel must not keep the
// program's output or sockets open after the program has ended.
template <typename Calls>
KeptDescriptors isolateChild(int answerFd, int claimFd, int folderFd)
{
    constexpr int answerAt = 3;
    constexpr int claimAt = 4;
    constexpr int folderAt = 5;
    constexpr int aboveAll = 10;
    auto answer = Calls::duplicate(answerFd, aboveAll);
    if (answer.isError()) {
        return KeptDescriptors{answerFd, -1, -1};
    }
    const ErrorOr<int> none = Error{"fcntl", EBADF};
    auto claim = claimFd != -1 ? Calls::duplicate(claimFd, aboveAll) : none;
    auto folder = !claim.isError() && folderFd != -1 ? Calls::duplicate(folderFd, aboveAll) : none;
    static_cast<void>(Calls::dup2(answer.value(), answerAt));
    KeptDescriptors kept{answerAt, -1, -1};
    int keep = answerAt;
    if (!claim.isError() && !Calls::dup2(claim.value(), claimAt).isError()) {
        kept.claim = keep = claimAt;
        if (!folder.isError() && !Calls::dup2(folder.value(), folderAt).isError()) {
            kept.folder = keep = folderAt;
        }
    }
    closeAbove<Calls>(keep);
    auto null = Calls::open("/dev/null", O_RDWR);
    for (int standard = 0; standard < 3; ++standard) {
        if (null.isError()) {
            static_cast<void>(Calls::close(standard));
        } else if (null.value() != standard) {
            static_cast<void>(Calls::dup2(null.value(), standard));
        }
    }
    if (!null.isError() && null.value() > keep) {
        static_cast<void>(Calls::close(null.value()));
    }
    return kept;
}

} // namespace kestra::linuxos
