/*
 * Strips one FUSE prefix from the type, then cuts the rest to the field width counted in bytes; a
 * prefix with nothing after it is kept.
 */
#include "platform/cp/FileSystemName.h"

namespace kestra {

std::string fileSystemName(std::string_view mountTableType)
{
    std::string_view name = mountTableType;
    for (std::string_view fuse : {std::string_view("fuse."), std::string_view("fuseblk.")}) {
        if (name.size() > fuse.size() && name.starts_with(fuse)) {
            name.remove_prefix(fuse.size());
            break;
        }
    }
    if (name.size() > fsNameFieldWidth) {
        // name[cut] is the first byte dropped; if it continues a character, the cut would split
        // it.
        std::size_t cut = fsNameFieldWidth;
        // Back to the first byte of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name = name.substr(0, cut);
    }
    return std::string(name);
}

} // namespace kestra
