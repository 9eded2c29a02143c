#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cerrno>
#include <cstddef>
#include <type_traits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>

// System calls made straight to the kernel, for a child that shares this process's memory:
// the C library's wrappers write errno, which lives in the calling thread's storage and so
// would be the parent's. No call here touches memory other than its arguments. Every one is
// inlined where it is called, so that the child's own code is the code that runs, never a copy
// of it that another file of the program built with other options.
namespace kestra::linuxos {

#if defined(__x86_64__) || defined(__aarch64__)
#define KESTRA_RAW_CALLS 1

namespace raw {

// The kernel's answer: the result, or minus the errno value.
[[gnu::always_inline]] inline long call(long number, long first = 0, long second = 0, long third = 0, long fourth = 0,
                                        long fifth = 0)
{
#if defined(__x86_64__)
    long result = 0;
    register long r10 asm("r10") = fourth;
    register long r8 asm("r8") = fifth;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(first), "S"(second), "d"(third), "r"(r10), "r"(r8)
                 : "rcx", "r11", "memory");
    return result;
#else
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = first;
    register long x1 asm("x1") = second;
    register long x2 asm("x2") = third;
    register long x3 asm("x3") = fourth;
    register long x4 asm("x4") = fifth;
    asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
    return x0;
#endif
}

template <typename Value>
[[gnu::always_inline]] inline long word(Value value)
{
    if constexpr (std::is_pointer_v<Value>) {
        return reinterpret_cast<long>(value);
    } else {
        return static_cast<long>(value);
    }
}

template <typename... Arguments>
[[gnu::always_inline]] inline long retried(long number, Arguments... arguments)
{
    long result = 0;
    do {
        result = call(number, word(arguments)...);
    } while (result == -EINTR);
    return result;
}

[[gnu::always_inline]] inline bool failed(long result)
{
    return result < 0 && result > -4096;
}

} // namespace raw

// The calls a query and a child's set-up make, as sys:: names them.
struct RawCalls {
    [[gnu::always_inline]] static ErrorOr<int> open(const char* path, int flags)
    {
        return openAt(AT_FDCWD, path, flags);
    }
    [[gnu::always_inline]] static ErrorOr<int> openAt(int directory, const char* path, int flags)
    {
        return intResult("openat", raw::retried(SYS_openat, directory, path, flags | O_CLOEXEC, 0));
    }
    // As sys::close: the descriptor is released even when the kernel says EINTR.
    [[gnu::always_inline]] static ErrorOr<Done> close(int fd)
    {
        long result = raw::call(SYS_close, fd);
        return doneResult("close", result == -EINTR ? 0 : result);
    }
    [[gnu::always_inline]] static ErrorOr<std::size_t> write(int fd, const void* buffer, std::size_t count)
    {
        long result = raw::retried(SYS_write, fd, buffer, count);
        if (raw::failed(result)) {
            return Error{"write", static_cast<int>(-result)};
        }
        return static_cast<std::size_t>(result);
    }
    [[gnu::always_inline]] static ErrorOr<int> duplicate(int fd, int lowest)
    {
        return intResult("fcntl", raw::call(SYS_fcntl, fd, F_DUPFD_CLOEXEC, lowest));
    }
    // dup3, which unlike dup2 refuses fd == target: the child's sources are never targets.
    [[gnu::always_inline]] static ErrorOr<Done> dup2(int fd, int target)
    {
        return doneResult("dup3", raw::retried(SYS_dup3, fd, target, 0));
    }
    [[gnu::always_inline]] static ErrorOr<Done> closeRange(unsigned first, unsigned last)
    {
        return doneResult("close_range", raw::call(SYS_close_range, first, last, 0));
    }
    [[gnu::always_inline]] static ErrorOr<struct rlimit> fileLimit()
    {
        struct rlimit limit {};
        return filledResult("prlimit64", raw::call(SYS_prlimit64, 0, RLIMIT_NOFILE, 0, raw::word(&limit)), limit);
    }
    [[gnu::always_inline]] static ErrorOr<int> ioctl(int fd, unsigned long request, void* argument)
    {
        return intResult("ioctl", raw::retried(SYS_ioctl, fd, request, argument));
    }
    [[gnu::always_inline]] static ErrorOr<struct statx> statx(int directory, const char* path, int flags, unsigned mask)
    {
        struct statx status {};
        return filledResult("statx", raw::retried(SYS_statx, directory, path, flags, mask, &status), status);
    }
    [[gnu::always_inline]] static ErrorOr<struct stat> fstat(int fd)
    {
        struct stat status {};
        return filledResult("fstat", raw::retried(SYS_fstat, fd, &status), status);
    }
    [[gnu::always_inline]] static ErrorOr<struct statfs> fstatfs(int fd)
    {
        struct statfs space {};
        return filledResult("fstatfs", raw::retried(SYS_fstatfs, fd, &space), space);
    }
    [[gnu::always_inline]] static ErrorOr<struct stat> statAt(int directory, const char* path, int flags)
    {
        struct stat status {};
        return filledResult("newfstatat", raw::retried(SYS_newfstatat, directory, path, &status, flags), status);
    }
    [[gnu::always_inline]] static ErrorOr<Done> unlinkAt(int directory, const char* path)
    {
        return doneResult("unlinkat", raw::retried(SYS_unlinkat, directory, path, 0));
    }

private:
    // What the kernel filled in, once the call has returned.
    template <typename Value>
    [[gnu::always_inline]] static ErrorOr<Value> filledResult(const char* name, long result, const Value& filled)
    {
        if (raw::failed(result)) {
            return Error{name, static_cast<int>(-result)};
        }
        return filled;
    }
    [[gnu::always_inline]] static ErrorOr<int> intResult(const char* name, long result)
    {
        if (raw::failed(result)) {
            return Error{name, static_cast<int>(-result)};
        }
        return static_cast<int>(result);
    }
    [[gnu::always_inline]] static ErrorOr<Done> doneResult(const char* name, long result)
    {
        if (raw::failed(result)) {
            return Error{name, static_cast<int>(-result)};
        }
        return Done{};
    }
};
#else
#define KESTRA_RAW_CALLS 0
#endif

} // namespace kestra::linuxos
