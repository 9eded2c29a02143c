/*
 * Puts Linux system calls behind functions that return either the result or an Error with the
 * call's name and errno. Calls repeated after a signal go through retry, and failed then picks up
 * errno before anything else can overwrite it. Descriptors from open, openAt and duplicate are
 * close-on-exec and come back as plain numbers, which the caller must close or give to a
 * FileDescriptor. That class owns one descriptor, with -1 for none, and closes it through close.
 */
#include "platform/linux/sys/System.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestra::linuxos::sys {

namespace {

// Runs call until it ends with something other than EINTR.
template <typename Call>
auto retry(Call call)
{
    decltype(call()) result;
    do {
        // The call is made again from the start, so it must be one that did nothing when it
        // reports EINTR. errno counts only after -1, since a success may leave an old value there.
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

Error failed(const char* call)
{
    // Only the pointer to the name is kept, so it has to outlive the Error; the string literals
    // passed here do.
    return Error{call, errno};
}

} // namespace

ErrorOr<int> open(const char* path, int flags)
{
    // No mode is passed, so flags must not ask for a file to be created; openAt takes a mode for
    // that.
    int fd = retry([&] { return ::open(path, flags | O_CLOEXEC); });
    if (fd == -1) {
        return failed("open");
    }
    return fd;
}

ErrorOr<Done> close(int fd)
{
    // Linux releases the descriptor even when close reports EINTR; retrying could close
    // a descriptor another thread just got.
    if (::close(fd) == -1 && errno != EINTR) {
        return failed("close");
    }
    return Done{};
}

ErrorOr<std::size_t> read(int fd, void* buffer, std::size_t count)
{
    ssize_t got = retry([&] { return ::read(fd, buffer, count); });
    if (got == -1) {
        return failed("read");
    }
    // May be less than count, and 0 is the end of the file, not an error.
    return static_cast<std::size_t>(got);
}

ErrorOr<std::size_t> write(int fd, const void* buffer, std::size_t count)
{
    ssize_t put = retry([&] { return ::write(fd, buffer, count); });
    if (put == -1) {
        return failed("write");
    }
    // A short write is a success: with 60 of 100 bytes taken this returns 60, and the caller must
    // send the rest.
    return static_cast<std::size_t>(put);
}

ErrorOr<int> duplicate(int fd, int lowest)
{
    // Takes the first free number from lowest up: with lowest 10 and 10 and 11 in use, the copy is
    // 12.
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
    if (copy == -1) {
        return failed("fcntl");
    }
    return copy;
}

ErrorOr<Done> dup2(int fd, int target)
{
    // Unlike duplicate, this leaves target open across an exec. If fd equals target nothing
    // changes, its close-on-exec flag included.
    if (retry([&] { return ::dup2(fd, target); }) == -1) {
        return failed("dup2");
    }
    return Done{};
}

ErrorOr<Done> closeRange(unsigned first, unsigned last)
{
    // Both ends are included: 3 and 5 close 3, 4 and 5.
    if (::close_range(first, last, 0) == -1) {
        return failed("close_range");
    }
    return Done{};
}

ErrorOr<int> ioctl(int fd, unsigned long request, void* argument)
{
    int result = retry([&] { return ::ioctl(fd, request, argument); });
    if (result == -1) {
        return failed("ioctl");
    }
    return result;
}

ErrorOr<struct stat> stat(const char* path)
{
    struct stat answer {};
    if (retry([&] { return ::stat(path, &answer); }) == -1) {
        return failed("stat");
    }
    return answer;
}

ErrorOr<int> openAt(int directory, const char* path, int flags, mode_t mode)
{
    int fd = retry([&] { return ::openat(directory, path, flags | O_CLOEXEC, mode); });
    if (fd == -1) {
        return failed("openat");
    }
    return fd;
}

ErrorOr<struct statx> statx(int directory, const char* path, int flags, unsigned mask)
{
    struct statx answer {};
    if (retry([&] { return ::statx(directory, path, flags, mask, &answer); }) == -1) {
        return failed("statx");
    }
    return answer;
}

ErrorOr<struct stat> fstat(int fd)
{
    struct stat answer {};
    if (::fstat(fd, &answer) == -1) {
        return failed("fstat");
    }
    return answer;
}

ErrorOr<struct statfs> fstatfs(int fd)
{
    struct statfs answer {};
    if (retry([&] { return ::fstatfs(fd, &answer); }) == -1) {
        return failed("fstatfs");
    }
    return answer;
}

ErrorOr<Done> mkdirAt(int directory, const char* path, mode_t mode)
{
    if (::mkdirat(directory, path, mode) == -1) {
        return failed("mkdirat");
    }
    return Done{};
}

ErrorOr<struct stat> statAt(int directory, const char* path, int flags)
{
    struct stat answer {};
    if (retry([&] { return ::fstatat(directory, path, &answer, flags); }) == -1) {
        return failed("fstatat");
    }
    return answer;
}

ErrorOr<Done> unlinkAt(int directory, const char* path, int flags)
{
    // With flags 0 this removes a file but no directory; AT_REMOVEDIR removes an empty directory,
    // which is why openEntry tries both.
    if (::unlinkat(directory, path, flags) == -1) {
        return failed("unlinkat");
    }
    return Done{};
}

ErrorOr<std::size_t> readAt(int fd, void* buffer, std::size_t count, off_t offset)
{
    // An entry not yet stamped gives 0 bytes, which sight takes as no stamp.
    ssize_t got = retry([&] { return ::pread(fd, buffer, count, offset); });
    if (got == -1) {
        return failed("pread");
    }
    return static_cast<std::size_t>(got);
}

ErrorOr<std::size_t> writeAt(int fd, const void* buffer, std::size_t count, off_t offset)
{
    ssize_t put = retry([&] { return ::pwrite(fd, buffer, count, offset); });
    if (put == -1) {
        return failed("pwrite");
    }
    return static_cast<std::size_t>(put);
}

ErrorOr<bool> tryLock(int fd)
{
    // The lock belongs to the open file, not the process: a forked child's copy keeps it held
    // after this descriptor is closed, while a separate open of the same file is refused.
    if (retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == -1) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        return failed("flock");
    }
    return true;
}

ErrorOr<std::array<int, 2>> pipe2(int flags)
{
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), flags) == -1) {
        return failed("pipe2");
    }
    return ends;
}

ErrorOr<pid_t> fork()
{
    pid_t pid = ::fork();
    if (pid == -1) {
        return failed("fork");
    }
    return pid;
}

ErrorOr<void*> mmap(std::size_t length, int protection, int flags)
{
    // With no file behind it, the mapping needs MAP_ANONYMOUS in flags. Failure is MAP_FAILED, not
    // null.
    void* address = ::mmap(nullptr, length, protection, flags, -1, 0);
    if (address == MAP_FAILED) {
        return failed("mmap");
    }
    return address;
}

ErrorOr<Done> munmap(void* address, std::size_t length)
{
    if (::munmap(address, length) == -1) {
        return failed("munmap");
    }
    return Done{};
}

ErrorOr<Done> mprotect(void* address, std::size_t length, int protection)
{
    if (::mprotect(address, length, protection) == -1) {
        return failed("mprotect");
    }
    return Done{};
}

ErrorOr<struct rlimit> getrlimit(int resource)
{
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) == -1) {
        return failed("getrlimit");
    }
    return limit;
}

ErrorOr<Done> kill(pid_t pid, int signal)
{
    if (::kill(pid, signal) == -1) {
        return failed("kill");
    }
    return Done{};
}

ErrorOr<pid_t> waitpid(pid_t pid, int* status, int options)
{
    // With WNOHANG, 0 means that no child has changed state yet.
    pid_t result = retry([&] { return ::waitpid(pid, status, options); });
    if (result == -1) {
        return failed("waitpid");
    }
    return result;
}

ErrorOr<bool> pollReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        // Worked out afresh on each round, so signals don't lengthen the wait. Rounding up turns
        // 0.4 ms into 1, where rounding down would give up before the deadline. A past deadline
        // becomes 0, one look without waiting, because poll takes a negative time as forever.
        auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        int ready = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready == -1 && errno == EINTR) {
            continue;
        }
        if (ready == -1) {
            return failed("poll");
        }
        // Also true when the other end of a pipe has closed: the read then returns at once with
        // the end of the file.
        return ready > 0;
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test, assigning an object to itself would close its descriptor and leave -1.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileDescriptor::reset()
{
    if (fd_ != -1) {
        // release sets fd_ to -1 before the close, so a second reset can't close a number that has
        // since been given out again.
        static_cast<void>(close(release()));
    }
}

} // namespace kestra::linuxos::sys
