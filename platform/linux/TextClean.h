#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestra::linuxos {

// Longest text a drive answer carries (its field holds 255 bytes with the NUL).
inline constexpr std::size_t maxTextBytes = 254;
// A volume label, as the label fields hold it.
inline constexpr std::size_t maxLabelBytes = 11;

// A name from the system made safe to show: control characters (C0, DEL and C1), the
// bidirectional formatting characters and bytes
// that begin no well-formed UTF-8 character become '?', and the text is cut to maxBytes
// without splitting a character or parting a combining mark from its letter.
std::string cleanText(std::string_view text, std::size_t maxBytes = maxTextBytes);

} // namespace kestra::linuxos
