#pragma once

#include <cstdint>
#include <string_view>

namespace kestra {

inline constexpr std::uint32_t firstDriveIndex = 2; // C:
inline constexpr std::uint32_t lastDriveIndex = 25; // Z:

// The drive index of a name that begins with a letter and a colon, in either case ("C:" and
// "c:\" are 2, "A:" is 0); past Z: when the name begins otherwise.
constexpr std::uint32_t driveIndexOfName(std::string_view name)
{
    if (name.size() < 2 || name[1] != ':') {
        return lastDriveIndex + 1;
    }
    const char letter = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
    return letter >= 'A' && letter <= 'Z' ? static_cast<std::uint32_t>(letter - 'A') : lastDriveIndex + 1;
}

} // namespace kestra
