#pragma once

#include <cstdint>

namespace kestra {

// The texts only the text edition's report shows.
namespace textEntry {
inline constexpr std::uint32_t heading = 25;
inline constexpr std::uint32_t footer = 27;
} // namespace textEntry

// A report text from its second character: the first is the line feed that is never shown.
inline const char* shownPart(const char* text)
{
    return text[0] == '\0' ? text : text + 1;
}

} // namespace kestra
