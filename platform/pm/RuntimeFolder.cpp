/*
 * Lends the process a runtime folder variable from constructor to destructor: the first candidate
 * that passes is taken, and set_ tells the destructor whether there is anything to undo.
 */
#include "platform/pm/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kestra::pm {

namespace {

bool meetsTheRules(const std::string& folder)
{
    // stat follows a symbolic link, so the target is judged. The mask 07777 takes in the setuid,
    // setgid and sticky bits: 01700 fails just as 0755 does.
    struct stat status {};
    return !folder.empty() && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

} // namespace

RuntimeFolderForQt::RuntimeFolderForQt()
{
    if (const char* given = std::getenv("XDG_RUNTIME_DIR"); given != nullptr && *given != '\0') {
        return;
    }
    // A missing HOME becomes an empty path, which meetsTheRules refuses.
    const char* home = std::getenv("HOME");
    for (const std::string& folder :
         {"/run/user/" + std::to_string(::geteuid()), std::string(home != nullptr ? home : "")}) {
        if (meetsTheRules(folder)) {
            set_ = ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0;
            return;
        }
    }
}

// What runs later (the survey's claims among it) sees the environment as it was given.
RuntimeFolderForQt::~RuntimeFolderForQt()
{
    if (set_) {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace kestra::pm
