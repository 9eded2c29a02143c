/*
 * Builds a file system in an image file under /tmp, mounts it through a loop device in a private
 * mount namespace and takes it all down again in the destructor. An empty string means success and
 * any other text says what stopped the work. Reasons that lie in the machine, such as missing root
 * rights, are only returned, while those passed through failed() also fail the running test. The
 * members record how far mount() got, so the destructor undoes just that much.
 */
#include "tests/support/LoopVolume.h"
#include "tests/support/SystemProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kestra::testing {

namespace {

// The program's exit status, quietly; -1 with errno set when it cannot be started.
int runQuietly(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        // The spawn call takes non-const pointers but leaves the texts alone; they point into
        // command, which outlives the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (started != 0) {
        // posix_spawnp returns its error number instead of setting errno, so it is stored for the
        // caller.
        errno = started;
        return -1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    // A child ended by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string failed(const std::string& what)
{
    ADD_FAILURE() << what;
    return what;
}

} // namespace

std::string enterPrivateMountNamespace()
{
    if (geteuid() != 0) {
        return "a private mount namespace needs root";
    }
    if (unshare(CLONE_NEWNS) != 0) {
        return std::string("no private mount namespace: ") + std::strerror(errno);
    }
    // A new namespace can still share mount events with the old one. Making every mount from "/"
    // down private keeps the test's volume out of the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        // As in a chroot of a plain folder, where package builders run tests.
        if (errno == EINVAL) {
            return "\"/\" is not a mount point (a chroot?): its mounts cannot be made private";
        }
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    return {};
}

// The command lacks its target, which LoopVolume::mount appends last. -F lets mkfs accept a target
// that is not a block device, and without a uuid mkfs picks its own.
std::vector<std::string> ext4Volume(const std::string& label, const std::string& uuid)
{
    std::vector<std::string> mkfs{"mkfs.ext4", "-q", "-F", "-L", label};
    if (!uuid.empty()) {
        mkfs.insert(mkfs.end(), {"-U", uuid});
    }
    return mkfs;
}

// Unmounting comes first, or remove_all would descend into the mounted volume. MNT_DETACH works
// even while files there are open, and the error_code overload reports a failed removal without
// throwing.
LoopVolume::~LoopVolume()
{
    if (mounted_) {
        umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

// The command in mkfs must have at least one element, the program's name.
std::string LoopVolume::mount(const std::vector<std::string>& mkfs, std::uint64_t imageBytes)
{
    if (std::string why = enterPrivateMountNamespace(); !why.empty()) {
        return why;
    }
    char pattern[] = "/tmp/kestra-volume-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return failed(std::string("no directory for the image: ") + std::strerror(errno));
    }
    // Stored as soon as the folder exists, so the destructor removes it whichever later step
    // fails.
    directory_ = pattern;
    mountPoint_ = directory_ + "/mnt";
    const std::string image = directory_ + "/volume.img";
    if (mkdir(mountPoint_.c_str(), 0755) != 0) {
        return failed("cannot make the mount point " + mountPoint_ + ": " + std::strerror(errno));
    }
    const int file = open(image.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    // ftruncate gives the image its size without writing data, so a large volume takes little disk
    // space at first.
    const bool sized = file >= 0 && ftruncate(file, static_cast<off_t>(imageBytes)) == 0;
    if (file >= 0) {
        close(file);
    }
    if (!sized) {
        return failed("cannot make the image " + image + ": " + std::strerror(errno));
    }
    std::vector<std::string> make = mkfs;
    // Only the copy gets the program found on this system; the messages keep the name the caller
    // gave.
    make.front() = systemProgram(mkfs.front());
    if (make.front().empty()) {
        return failed(notInstalled(mkfs.front()));
    }
    make.push_back(image);
    if (runQuietly(make) != 0) {
        return failed(mkfs.front() + " failed on " + image);
    }
    if (runQuietly({"mount", "-o", "loop", image, mountPoint_}) != 0) {
        return "no loop device to mount the image on";
    }
    mounted_ = true;
    return {};
}

} // namespace kestra::testing
