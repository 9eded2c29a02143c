#pragma once

#include <string>

namespace kestra {

// What the report list's tooltips tell of a drive beyond the report: where the letter's file
// system is mounted; empty when the letter has no drive.
class MountPointLookup {
public:
    virtual ~MountPointLookup() = default;
    virtual std::string mountPoint(char letter) const = 0;
    // The file system's full type name there; empty when not known.
    virtual std::string fileSystemType(char) const { return {}; }
};

} // namespace kestra
