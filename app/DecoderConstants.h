#pragma once

#include <cstdint>

namespace kestra::decoder {

// Shared by the decoder and the build's scrambler: a stored text is only readable with these.
inline constexpr std::uint8_t startValue = 0x6B;      // key character before the first text
inline constexpr std::uint8_t blankOffset = 0x35;     // what a stored blank adds to the key
inline constexpr std::uint8_t lineBreakMarker = 0x1E; // decodes to a line feed
inline constexpr std::uint8_t quoteEscape = 0x11;     // line feed + this: a double quote
inline constexpr std::uint8_t nameEscape = 0x12;      // line feed + this: the program's name
inline constexpr std::uint8_t endEscape = 0x13;       // line feed + this: the text ends

// One stored blank must always be enough to move a stored character off a blank or a terminator.
static_assert(blankOffset != 0x00 && blankOffset != 0x20 && blankOffset != 0xE0);
// The escapes must survive the marker's translation and be told apart.
static_assert(lineBreakMarker != '\n' && lineBreakMarker != 0);
static_assert(quoteEscape != lineBreakMarker && nameEscape != lineBreakMarker && endEscape != lineBreakMarker);
static_assert(quoteEscape != '\n' && nameEscape != '\n' && endEscape != '\n');
static_assert(quoteEscape != 0 && nameEscape != 0 && endEscape != 0);
static_assert(quoteEscape != nameEscape && quoteEscape != endEscape && nameEscape != endEscape);

} // namespace kestra::decoder
