#pragma once

#include "platform/linux/sys/ErrorOr.h"
#include "platform/linux/sys/System.h"

#include <cerrno>
#include <chrono>
#include <cstddef>

namespace kestra::linuxos {

// A child's whole answer of plain bytes on fd, once it begins to come before the deadline: the
// poll's error, ETIMEDOUT when the deadline passed first, EIO when the child ended before its
// answer did.
template <typename Answer>
ErrorOr<Answer> readChildAnswer(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto ready = sys::pollReadable(fd, deadline);
    if (ready.isError()) {
        return ready.error();
    }
    if (!ready.value()) {
        return Error{"poll", ETIMEDOUT};
    }
    Answer answer;
    auto* bytes = reinterpret_cast<char*>(&answer);
    std::size_t got = 0;
    while (got < sizeof answer) {
        auto part = sys::read(fd, bytes + got, sizeof answer - got);
        if (part.isError() || part.value() == 0) {
            return Error{"read", EIO};
        }
        got += part.value();
    }
    return answer;
}

// Whether the child has ended since its answer, by the deadline. Its end of the pipe closes only
// with it, so after an answer the wait is short, and end of file means its pid is still its own
// until it is reaped.
inline bool endedAfterAnswer(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto ready = sys::pollReadable(fd, deadline);
    if (ready.isError() || !ready.value()) {
        return false;
    }
    char more = 0;
    auto part = sys::read(fd, &more, 1);
    return !part.isError() && part.value() == 0;
}

} // namespace kestra::linuxos
