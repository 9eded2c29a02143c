#pragma once

#include <cstdint>

namespace kestra {

// The texts only the text edition's report shows.
namespace textEntry {
inline constexpr std::uint32_t heading = 25;
inline constexpr std::uint32_t footer = 27;
inline constexpr std::uint32_t footerWithoutExactness = 58;
} // namespace textEntry

// The footer claims exact figures only where no total stopped at the largest ByteCount.
inline std::uint32_t footerEntry(std::uint8_t totalsCapped)
{
    return totalsCapped == 0 ? textEntry::footer : textEntry::footerWithoutExactness;
}

// A report text from its second character: the first is the line feed that is never shown.
inline const char* shownPart(const char* text)
{
    return text[0] == '\0' ? text : text + 1;
}

} // namespace kestra
