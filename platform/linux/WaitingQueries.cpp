#include "platform/linux/WaitingQueries.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kestra::linuxos {

namespace {

// A folder of this user that nobody else may enter, opened without following a link.
bool isOwnPrivateFolder(int fd)
{
    auto status = sys::fstat(fd);
    return !status.isError() && S_ISDIR(status.value().st_mode) && status.value().st_uid == geteuid()
        && (status.value().st_mode & 077) == 0;
}

sys::FileDescriptor openOwnFolder(int parent, const char* name, bool make)
{
    if (make) {
        auto made = sys::mkdirAt(parent, name, 0700);
        if (made.isError() && made.error().code != EEXIST) {
            return {};
        }
    }
    auto opened = sys::openAt(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (opened.isError()) {
        return {};
    }
    sys::FileDescriptor folder(opened.value());
    if (!isOwnPrivateFolder(folder.get())) {
        return {};
    }
    return folder;
}

sys::FileDescriptor findFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        sys::FileDescriptor base = openOwnFolder(AT_FDCWD, runtime, false);
        if (base.get() != -1) {
            sys::FileDescriptor folder = openOwnFolder(base.get(), "kestra", true);
            if (folder.get() != -1) {
                return folder;
            }
        }
    }
    const std::string fallback = "/tmp/kestra-" + std::to_string(geteuid());
    return openOwnFolder(AT_FDCWD, fallback.c_str(), true);
}

// The entry, a plain file of ours; anything else under its name is put out of the way.
sys::FileDescriptor openEntry(int folder, const char* name)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto opened = sys::openAt(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (!opened.isError()) {
            sys::FileDescriptor entry(opened.value());
            auto status = sys::fstat(entry.get());
            if (!status.isError() && S_ISREG(status.value().st_mode) && status.value().st_uid == geteuid()) {
                return entry;
            }
        }
        if (unlinkat(folder, name, 0) == -1 && unlinkat(folder, name, AT_REMOVEDIR) == -1) {
            return {};
        }
    }
    return {};
}

} // namespace

WaitingQueries::WaitingQueries()
    : folder_(findFolder())
{
}

WaitingQueries::Claim WaitingQueries::claim(int mountId, dev_t devno, sys::FileDescriptor& lock) const
{
    if (folder_.get() == -1) {
        return Claim::untracked;
    }
    // Mount IDs are the kernel's, the same in every namespace; with the device number an
    // entry left by a mount that is gone is unlikely to name a new one, and if it does, it
    // is not held.
    char name[64];
    std::snprintf(name, sizeof name, "mount-%d-%u:%u", mountId, major(devno), minor(devno));
    sys::FileDescriptor entry = openEntry(folder_.get(), name);
    if (entry.get() == -1) {
        return Claim::untracked;
    }
    auto locked = sys::tryLock(entry.get());
    if (locked.isError()) {
        return Claim::untracked;
    }
    if (!locked.value()) {
        return Claim::waiting;
    }
    lock = std::move(entry);
    return Claim::claimed;
}

} // namespace kestra::linuxos
