/*
 * Helpers for tests on real mounts: they run shell commands, find drives in a model, look for
 * waiting queries and claims, and start the program as another user. A test typically mounts
 * something, refreshes a model, gets the drive's index from indexOf and holds its figures to those
 * of statvfs. Query children are counted as differences, so the snapshot must be taken before the
 * refresh.
 */
#include "tests/platform/linux/MountNamespaceFixture.h"

#include "platform/linux/volumes/FsUuid.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <linux/fs.h>
#include <seccomp.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestra::linuxos::mounttests {

// Returns the wait status of std::system, not a plain exit code; 0 still means success.
int run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Returns an empty text both when the command cannot start and when it prints nothing; newlines at
// the end are dropped.
std::string output(const std::string& command)
{
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        text += chunk;
    }
    pclose(pipe);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

std::optional<unsigned> indexOf(const DriveModel& model, const std::string& target)
{
    // Index 2 is C: and 25 is Z:, so A: and B: are never searched.
    for (unsigned index = 2; index <= 25; ++index) {
        const HostDrive* drive = model.drive(index);
        if (drive != nullptr && drive->mountPoint == target) {
            return index;
        }
    }
    return std::nullopt;
}

void expectFiguresOfStatvfs(const HostAllocation& allocation, const std::string& target)
{
    struct statvfs figures {};
    ASSERT_EQ(statvfs(target.c_str(), &figures), 0);
    EXPECT_EQ(allocation.unitBytes, figures.f_frsize);
    EXPECT_EQ(allocation.totalUnits, figures.f_blocks);
    EXPECT_EQ(allocation.availableUnits, figures.f_bavail);
}

unsigned waitingQueries(const std::string& folder)
{
    unsigned count = 0;
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
            const auto target = std::filesystem::read_symlink(fd.path(), ignored);
            // The slash keeps a folder whose name merely begins the same from matching. The break
            // below counts a process once, however many files it holds open there.
            if (target.string().starts_with(folder + "/")) {
                ++count;
                break;
            }
        }
    }
    return count;
}

std::vector<std::string> claimEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    // A folder that does not exist gives an empty list, the same as one without claims.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

void expectQueryChildrenSince(const QueryChildrenStarted& before, unsigned count)
{
    const QueryChildrenStarted now = queryChildrenStarted();
    const unsigned expected = KESTRA_EXPECT_SHARED_CHILD ? now.shared - before.shared : now.copied - before.copied;
    const unsigned other = KESTRA_EXPECT_SHARED_CHILD ? now.copied - before.copied : now.shared - before.shared;
    // More children than asked for are accepted, but none of the other kind: the build setting
    // decides which kind is expected.
    EXPECT_GE(expected, count) << (KESTRA_EXPECT_SHARED_CHILD ? "children in shared memory" : "forked children");
    EXPECT_EQ(other, 0u) << (KESTRA_EXPECT_SHARED_CHILD ? "forked children" : "children in shared memory");
}

bool refuseTheKernelsVolumeIds()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return false;
    }
    for (unsigned long request :
         {static_cast<unsigned long>(FS_IOC_GETFSLABEL), static_cast<unsigned long>(FS_IOC_GETFSUUID)}) {
        // Argument 1 of ioctl is the request. ENOTTY is what a kernel without these requests
        // answers; other ioctls still pass.
        const scmp_arg_cmp isRequest{1, SCMP_CMP_EQ, request, 0};
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 1, isRequest);
    }
    const bool loaded = seccomp_load(filter) == 0;
    // Frees the library's copy; a loaded filter stays in force and cannot be removed, so call this
    // in a child process.
    seccomp_release(filter);
    return loaded;
}

std::string reportAsOrdinaryUser(const std::string& folder)
{
    const std::string program = folder + "/kestdos";
    // Copied once and reused by later calls, with mode 0755 so that user 65534 may run it.
    if (!std::filesystem::exists(program)) {
        std::filesystem::copy_file(KESTDOS_PROGRAM, program);
        std::filesystem::permissions(program, std::filesystem::perms(0755));
    }
    return output("setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR " + program + " /T");
}

} // namespace kestra::linuxos::mounttests
