#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestra::linuxos {

// What one source knows of a volume. An empty label that is known (a volume without a
// label) differs from a label the source cannot tell.
struct VolumeFacts {
    std::optional<std::string> label;
    std::optional<std::uint32_t> serial;
    std::string fsType;        // the type the source saw there; empty when it does not say
    bool serialAbsent = false; // the source knows that the volume has no serial

    bool complete() const { return label && (serial || serialAbsent); }
    // Takes from a later source what this one lacks.
    void fillFrom(const VolumeFacts& later);
};

// The serial of a UUID as blkid and udev write it: its first 8 hex digits, so that
// FAT's 1A2B-3C4D gives 1A2B3C4D. NTFS writes its 64-bit serial, whose low half is the
// volume serial; there the last 8 count.
std::optional<std::uint32_t> serialFromUuidText(std::string_view uuid, std::string_view fsType);

// The serial of a UUID of 16 raw bytes (FS_IOC_GETFSUUID); none for another length or
// a UUID of zeros, which a file system without one reports.
std::optional<std::uint32_t> serialFromUuidBytes(const std::uint8_t* bytes, std::size_t length);

// Whether a type that udev or the blkid cache recorded for a device fits the type it is
// mounted with; a record that does not is left over from an earlier volume.
bool typesAgree(std::string_view mounted, std::string_view recorded);

// Undoes udev's \xHH escapes (ID_FS_LABEL_ENC).
std::string decodeUdevText(std::string_view encoded);

} // namespace kestra::linuxos
