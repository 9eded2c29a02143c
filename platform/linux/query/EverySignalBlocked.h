#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <array>
#include <cerrno>
#include <climits>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestra::linuxos {

// Runs start (which starts a child and answers an ErrorOr) with every signal blocked, then
// restores the mask: the child begins with them blocked, so no handler of the program runs in
// it. The kernel's own call, since the C library's leaves out the two signals it keeps for
// itself; SIGKILL still ends the child.
template <typename Start>
auto withEverySignalBlocked(Start start) -> decltype(start())
{
    std::array<unsigned char, _NSIG / CHAR_BIT> all{};
    all.fill(0xFF);
    std::array<unsigned char, _NSIG / CHAR_BIT> old{};
    if (syscall(SYS_rt_sigprocmask, SIG_SETMASK, all.data(), old.data(), all.size()) != 0) {
        return Error{"rt_sigprocmask", errno};
    }
    auto started = start();
    static_cast<void>(syscall(SYS_rt_sigprocmask, SIG_SETMASK, old.data(), nullptr, old.size()));
    return started;
}

} // namespace kestra::linuxos
