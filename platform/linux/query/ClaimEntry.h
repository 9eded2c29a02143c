#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cstddef>

#include <fcntl.h>
#include <sys/stat.h>

namespace kestra::linuxos {

// Room for an entry's name, "mount-ID-MAJOR:MINOR" and its NUL.
inline constexpr std::size_t claimNameBytes = 48;

// Whether name in folder still names the file entry is open on: an entry's holder removes it on
// the way out, and another run may have made a new one under the same name since.
template <typename Calls>
bool namesFile(int folder, const char* name, int entry)
{
    auto opened = Calls::fstat(entry);
    auto named = Calls::statAt(folder, name, AT_SYMLINK_NOFOLLOW);
    return !opened.isError() && !named.isError() && opened.value().st_dev == named.value().st_dev
        && opened.value().st_ino == named.value().st_ino;
}

// Removes a claim's entry from its folder while the claim still holds the entry's lock, so
// that the next run never locks a file nobody can find any more. Only the file locked is
// removed: the name may have come to name another since.
template <typename Calls>
void removeClaimEntry(int folder, const char* name, int lock)
{
    if (namesFile<Calls>(folder, name, lock)) {
        static_cast<void>(Calls::unlinkAt(folder, name));
    }
}

} // namespace kestra::linuxos
