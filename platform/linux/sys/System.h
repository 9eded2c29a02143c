#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <array>
#include <chrono>
#include <cstddef>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

// One thin wrapper per system call: the value, or an Error naming the call. EINTR is
// retried. None of them allocates, so a forked child may use them.
namespace kestra::linuxos::sys {

ErrorOr<int> open(const char* path, int flags);
ErrorOr<Done> close(int fd);
ErrorOr<std::size_t> read(int fd, void* buffer, std::size_t count);
ErrorOr<std::size_t> write(int fd, const void* buffer, std::size_t count);
ErrorOr<int> duplicate(int fd, int lowest); // F_DUPFD_CLOEXEC
ErrorOr<Done> dup2(int fd, int target);
ErrorOr<Done> closeRange(unsigned first, unsigned last);
ErrorOr<int> ioctl(int fd, unsigned long request, void* argument);
ErrorOr<struct stat> stat(const char* path);
ErrorOr<int> openAt(int directory, const char* path, int flags, mode_t mode = 0);
ErrorOr<struct statx> statx(int directory, const char* path, int flags, unsigned mask);
ErrorOr<struct stat> fstat(int fd);
ErrorOr<struct statfs> fstatfs(int fd);
ErrorOr<Done> mkdirAt(int directory, const char* path, mode_t mode);
ErrorOr<struct stat> statAt(int directory, const char* path, int flags); // fstatat
ErrorOr<Done> unlinkAt(int directory, const char* path, int flags);
ErrorOr<std::size_t> readAt(int fd, void* buffer, std::size_t count, off_t offset);        // pread
ErrorOr<std::size_t> writeAt(int fd, const void* buffer, std::size_t count, off_t offset); // pwrite
// flock with LOCK_NB: false when another open file holds the lock.
ErrorOr<bool> tryLock(int fd);
ErrorOr<std::array<int, 2>> pipe2(int flags);
ErrorOr<pid_t> fork();
ErrorOr<void*> mmap(std::size_t length, int protection, int flags);
ErrorOr<Done> munmap(void* address, std::size_t length);
ErrorOr<Done> mprotect(void* address, std::size_t length, int protection);
ErrorOr<struct rlimit> getrlimit(int resource);
ErrorOr<Done> kill(pid_t pid, int signal);
// 0 while the child has not ended (with WNOHANG).
ErrorOr<pid_t> waitpid(pid_t pid, int* status, int options);
// True when fd became readable (or hung up) before the deadline; EINTR resumes with the
// time that is left.
ErrorOr<bool> pollReadable(int fd, std::chrono::steady_clock::time_point deadline);

// Owns one file descriptor.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

} // namespace kestra::linuxos::sys
