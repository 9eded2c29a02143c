/*
 * Turns the identifiers that different sources give for a volume into comparable facts. Text and
 * raw UUIDs are both reduced to a 32-bit serial, most significant digit or byte first, and
 * fillFrom merges the facts of one source into those of another without replacing what is known.
 */
#include "platform/linux/volumes/VolumeId.h"

#include <algorithm>

namespace kestra::linuxos {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// serial and serialAbsent are taken together, so a known absence is not overwritten by a later
// serial. fsType stays that of the first source.
void VolumeFacts::fillFrom(const VolumeFacts& later)
{
    if (!label) {
        label = later.label;
    }
    if (!serial && !serialAbsent) {
        serial = later.serial;
        serialAbsent = later.serialAbsent;
    }
}

std::optional<std::uint32_t> serialFromUuidText(std::string_view uuid, std::string_view fsType)
{
    std::string digits;
    for (char c : uuid) {
        if (c == '-') {
            continue;
        }
        if (hexValue(c) < 0) {
            // Digits before the first foreign character still count: "12-3G4" gives 0x123.
            break;
        }
        digits.push_back(c);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    bool ntfs = fsType == "ntfs" || fsType == "ntfs3";
    std::string_view chosen = digits;
    // With ntfs, "0123456789ABCDEF" gives 0x89ABCDEF; with another type, 0x01234567. At most 8
    // digits are left, so the shifts below lose none.
    chosen = ntfs && chosen.size() == 16 ? chosen.substr(8) : chosen.substr(0, 8);
    std::uint32_t serial = 0;
    for (char c : chosen) {
        serial = serial << 4 | static_cast<std::uint32_t>(hexValue(c));
    }
    return serial;
}

std::optional<std::uint32_t> serialFromUuidBytes(const std::uint8_t* bytes, std::size_t length)
{
    if (length != 16 || std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b == 0; })) {
        return std::nullopt;
    }
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool typesAgree(std::string_view mounted, std::string_view recorded)
{
    auto isExt = [](std::string_view type) { return type == "ext2" || type == "ext3" || type == "ext4"; };
    if (recorded.empty() || mounted == recorded || mounted == "fuseblk") {
        return true;
    }
    return (mounted == "ntfs3" && recorded == "ntfs") || (isExt(mounted) && isExt(recorded));
}

std::string decodeUdevText(std::string_view encoded)
{
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // The bound keeps both digits inside the text. "\x20" becomes a space, while a cut or
        // malformed escape is copied as it stands.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x' && hexValue(encoded[i + 2]) >= 0
            && hexValue(encoded[i + 3]) >= 0) {
            text.push_back(static_cast<char>(hexValue(encoded[i + 2]) << 4 | hexValue(encoded[i + 3])));
            i += 3;
        } else {
            text.push_back(encoded[i]);
        }
    }
    return text;
}

} // namespace kestra::linuxos
