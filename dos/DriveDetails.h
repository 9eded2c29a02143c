#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestra {

// What the document for scripts tells of a drive beyond its record, as the system names it:
// the texts are its own bytes, neither cleaned nor cut.
struct DriveDetails {
    std::string mountPoint;
    std::string type; // the system's full name of the file system
    std::string source;
    std::optional<std::string> label;    // a local drive's, where it has one
    std::optional<std::uint32_t> serial; // a local drive's, where it is known
};

// Ours, beyond DOS, which has no such call: the details of a lettered drive, from this run's
// survey; it asks the system nothing new.
class DriveDetailsLookup {
public:
    virtual ~DriveDetailsLookup() = default;
    // false when the letter has no drive.
    virtual bool driveDetails(char letter, DriveDetails& details) = 0;
};

} // namespace kestra
