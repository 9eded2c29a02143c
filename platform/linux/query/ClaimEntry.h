#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cstddef>

#include <fcntl.h>
#include <sys/stat.h>

namespace kestra::linuxos {

// Room for an entry's name, "mount-ID-MAJOR:MINOR" and its NUL.
inline constexpr std::size_t claimNameBytes = 48;

// Removes a claim's entry from its folder while the claim still holds the entry's lock, so
// that the next run never locks a file nobody can find any more. Only the file locked is
// removed: the name may have come to name another since.
template <typename Calls>
void removeClaimEntry(int folder, const char* name, int lock)
{
    auto held = Calls::fstat(lock);
    auto named = Calls::statAt(folder, name, AT_SYMLINK_NOFOLLOW);
    if (held.isError() || named.isError() || held.value().st_dev != named.value().st_dev
        || held.value().st_ino != named.value().st_ino) {
        return;
    }
    static_cast<void>(Calls::unlinkAt(folder, name));
}

} // namespace kestra::linuxos
