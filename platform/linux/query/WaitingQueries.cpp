#include "platform/linux/query/WaitingQueries.h"

#include "platform/linux/query/ClaimEntry.h"
#include "platform/linux/query/QueryBound.h"
#include "platform/linux/sys/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace kestra::linuxos {

Claim::Claim(Claim&& other) noexcept
    : lock_(std::move(other.lock_))
    , folder_(std::exchange(other.folder_, -1))
{
    std::memcpy(name_, other.name_, sizeof name_);
}

Claim& Claim::operator=(Claim&& other) noexcept
{
    if (this != &other) {
        drop();
        lock_ = std::move(other.lock_);
        folder_ = std::exchange(other.folder_, -1);
        std::memcpy(name_, other.name_, sizeof name_);
    }
    return *this;
}

void Claim::handOver()
{
    lock_.reset();
    folder_ = -1;
}

void Claim::drop()
{
    if (held()) {
        removeClaimEntry<SystemCalls>(folder_, name_, lock_.get());
    }
    handOver();
}

namespace {

// Who may write in a folder besides its owner.
constexpr mode_t othersMayEnter = 077;
constexpr mode_t othersMayWrite = 022;

// A folder of this user on a tmpfs, opened without following a link, where no one else has
// the rights in forbidden.
bool isOwnFolderInMemory(int fd, mode_t forbidden)
{
    auto status = sys::fstat(fd);
    if (status.isError() || !S_ISDIR(status.value().st_mode) || status.value().st_uid != geteuid()
        || (status.value().st_mode & forbidden) != 0) {
        return false;
    }
    auto space = sys::fstatfs(fd);
    return !space.isError() && space.value().f_type == TMPFS_MAGIC;
}

sys::FileDescriptor openOwnFolder(int parent, const char* name, bool make, mode_t forbidden = othersMayEnter)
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
    if (!isOwnFolderInMemory(folder.get(), forbidden)) {
        return {};
    }
    return folder;
}

// The kestra folder in a runtime folder of this user's.
sys::FileDescriptor openInRuntime(const char* runtime, mode_t forbidden)
{
    sys::FileDescriptor base = openOwnFolder(AT_FDCWD, runtime, false, forbidden);
    if (base.get() == -1) {
        return {};
    }
    return openOwnFolder(base.get(), "kestra", true);
}

sys::FileDescriptor findFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (sys::FileDescriptor folder = openInRuntime(runtime, othersMayEnter); folder.get() != -1) {
            return folder;
        }
    }
    const uid_t user = geteuid();
    const std::string number = std::to_string(user);
    // /run is root's own, open to all for reading.
    sys::FileDescriptor folder = user == 0 ? openInRuntime("/run", othersMayWrite)
                                           : openInRuntime(("/run/user/" + number).c_str(), othersMayEnter);
    for (const char* shared : {"/dev/shm/kestra-", "/tmp/kestra-"}) {
        if (folder.get() != -1) {
            break;
        }
        folder = openOwnFolder(AT_FDCWD, (shared + number).c_str(), true);
    }
    return folder;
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
        if (sys::unlinkAt(folder, name, 0).isError() && sys::unlinkAt(folder, name, AT_REMOVEDIR).isError()) {
            return {};
        }
    }
    return {};
}

// The boot clock goes on through a suspend and is the same for every process: a stamp
// written by one run is read by another.
std::int64_t bootClock()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// What a held entry tells: which file, and when its holder took it (none yet while it is
// being taken).
struct Sighting {
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<std::int64_t> stamp;

    bool old() const { return stamp && bootClock() - *stamp >= std::chrono::nanoseconds(queryBound).count(); }
    bool sameAs(const Sighting& other) const
    {
        return device == other.device && inode == other.inode && stamp == other.stamp;
    }
};

Sighting sight(int entry)
{
    Sighting seen;
    if (auto status = sys::fstat(entry); !status.isError()) {
        seen.device = status.value().st_dev;
        seen.inode = status.value().st_ino;
    }
    std::int64_t stamp = 0;
    auto got = sys::readAt(entry, &stamp, sizeof stamp, 0);
    if (!got.isError() && got.value() == sizeof stamp) {
        seen.stamp = stamp;
    }
    return seen;
}

} // namespace

int WaitingQueries::folder() const
{
    if (!folder_) {
        folder_ = findFolder();
    }
    return folder_->get();
}

WaitingQueries::Found WaitingQueries::claim(int mountId, dev_t devno, std::chrono::steady_clock::time_point deadline,
                                            Claim& claim) const
{
    const int place = folder();
    if (place == -1) {
        return Found::untracked;
    }
    // Mount IDs are the kernel's, the same in every namespace; with the device number an
    // entry left by a mount that is gone is unlikely to name a new one, and if it does, it
    // is not held.
    char name[claimNameBytes];
    std::snprintf(name, sizeof name, "mount-%d-%u:%u", mountId, major(devno), minor(devno));
    // A stamp is rewritten when a run takes over an entry whose holder died: an old one counts
    // only when it is seen again a retry later.
    std::optional<Sighting> last;
    int removedUnderUs = 0;
    for (;;) {
        sys::FileDescriptor entry = openEntry(place, name);
        if (entry.get() == -1) {
            return Found::untracked;
        }
        auto locked = sys::tryLock(entry.get());
        if (locked.isError()) {
            return Found::untracked;
        }
        if (locked.value()) {
            // A lock on a removed file claims nothing.
            if (!namesFile<SystemCalls>(place, name, entry.get())) {
                // Its holder removed it between our open and our lock: open again.
                if (++removedUnderUs > 8) {
                    return Found::untracked;
                }
                continue;
            }
            const std::int64_t now = bootClock();
            if (auto put = sys::writeAt(entry.get(), &now, sizeof now, 0); put.isError()) {
                return Found::untracked;
            }
            claim = Claim();
            claim.lock_ = std::move(entry);
            claim.folder_ = place;
            std::memcpy(claim.name_, name, sizeof name);
            return Found::claimed;
        }
        const Sighting seen = sight(entry.get());
        if (seen.old() && last && last->sameAs(seen)) {
            return Found::stuck;
        }
        last = seen;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return Found::asked;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(retryEvery, left));
    }
}

} // namespace kestra::linuxos
