/*
 * Groups forwarders to the sys functions in a type, so that a template such as openPathAt can take
 * its system calls as a parameter. The struct holds no state: a call goes straight to its sys
 * counterpart and hands back that ErrorOr unchanged, error included. A few forwarders settle an
 * argument themselves, so their callers cannot choose it.
 */
#pragma once

#include "platform/linux/sys/System.h"

#include <sys/resource.h>

namespace kestra::linuxos {

// The C library's wrappers, as the calls a query and a child's set-up make: for a query in
// this process, or in a child that has memory of its own.
struct SystemCalls {
    static ErrorOr<int> open(const char* path, int flags) { return sys::open(path, flags); }
    // No mode can be passed, so sys::openAt takes its default of 0: a file created this way would
    // have no permission bits.
    static ErrorOr<int> openAt(int directory, const char* path, int flags)
    {
        return sys::openAt(directory, path, flags);
    }
    static ErrorOr<Done> close(int fd) { return sys::close(fd); }
    static ErrorOr<std::size_t> write(int fd, const void* buffer, std::size_t count)
    {
        return sys::write(fd, buffer, count);
    }
    static ErrorOr<int> duplicate(int fd, int lowest) { return sys::duplicate(fd, lowest); }
    static ErrorOr<Done> dup2(int fd, int target) { return sys::dup2(fd, target); }
    static ErrorOr<Done> closeRange(unsigned first, unsigned last) { return sys::closeRange(first, last); }
    static ErrorOr<struct rlimit> fileLimit() { return sys::getrlimit(RLIMIT_NOFILE); }
    static ErrorOr<int> ioctl(int fd, unsigned long request, void* argument)
    {
        return sys::ioctl(fd, request, argument);
    }
    static ErrorOr<struct statx> statx(int directory, const char* path, int flags, unsigned mask)
    {
        return sys::statx(directory, path, flags, mask);
    }
    static ErrorOr<struct stat> fstat(int fd) { return sys::fstat(fd); }
    static ErrorOr<struct statfs> fstatfs(int fd) { return sys::fstatfs(fd); }
    static ErrorOr<struct stat> statAt(int directory, const char* path, int flags)
    {
        return sys::statAt(directory, path, flags);
    }
    // With flags of 0 this removes names other than directories, which would need AT_REMOVEDIR.
    static ErrorOr<Done> unlinkAt(int directory, const char* path) { return sys::unlinkAt(directory, path, 0); }
};

} // namespace kestra::linuxos
