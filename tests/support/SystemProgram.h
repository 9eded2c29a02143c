#pragma once

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace kestra::testing {

// Where the system keeps program (mkfs.ext4, mkfs.fat, ...): as PATH finds it, or in /usr/sbin
// or /sbin, which an ordinary user's PATH often lacks. Empty when it is in none of them.
inline std::string systemProgram(const std::string& program)
{
    std::string directories = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    directories += ":/usr/sbin:/sbin";
    std::string_view rest = directories;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::string path = std::string(directory.empty() ? "." : directory) + "/" + program;
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Whether PATH (or /usr/bin:/bin where none is set) finds program, as posix_spawnp would.
inline bool onPath(const char* program)
{
    std::string path = std::getenv("PATH") == nullptr ? "/usr/bin:/bin" : std::getenv("PATH");
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (access((folder + '/' + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// The skip message when it is in none of them.
inline std::string notInstalled(const std::string& program)
{
    return program + " is not installed (not in PATH, /usr/sbin or /sbin)";
}

} // namespace kestra::testing
