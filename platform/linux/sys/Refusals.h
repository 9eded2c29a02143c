#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cerrno>

#include <fcntl.h>

namespace kestra::linuxos {

// A call the kernel lacks or a sandbox refuses, whatever it was asked: ENOSYS, or what
// container runtimes answer for calls they do not know (EPERM, EACCES), or glibc where it
// stands in for a statx the kernel lacks (EINVAL). None of these is a mount's own answer.
inline bool isRefusal(int code)
{
    return code == ENOSYS || code == EPERM || code == EACCES || code == EINVAL;
}

// openat with O_PATH added to flags; where O_PATH is refused, opened for reading instead,
// without waiting or taking a terminal. Both follow into an automount with O_DIRECTORY.
template <typename Calls>
ErrorOr<int> openPathAt(int directory, const char* path, int flags)
{
    auto opened = Calls::openAt(directory, path, O_PATH | flags);
    if (!opened.isError() || !isRefusal(opened.error().code)) {
        return opened;
    }
    return Calls::openAt(directory, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | flags);
}

} // namespace kestra::linuxos
