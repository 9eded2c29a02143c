#pragma once

#include <string>
#include <string_view>

namespace kestra {

// The width of the report's FS name field.
inline constexpr std::size_t fsNameFieldWidth = 9;

// What the attach query names a file system: a FUSE one by its subtype (fuse.sshfs is
// sshfs), which is what its users call it, and any name cut to the FS name field at a
// character boundary, so that the column after it starts in the same place on every line.
std::string fileSystemName(std::string_view mountTableType);

} // namespace kestra
