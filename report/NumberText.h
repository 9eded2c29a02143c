#pragma once

#include "report/ByteCount.h"
#include "report/ByteMath.h"

#include <cstddef>
#include <cstdint>

namespace kestra {

inline constexpr std::size_t numberFieldWidth = 13;
inline constexpr std::size_t fieldBufferSize = 32; // a field buffer: 31 characters and the terminator
inline constexpr std::size_t rawFigureSize = 21;   // 20 characters (2^64 - 1) and the terminator

// The largest figures still shown in bytes, thousands, millions and thousands of millions:
// ten digits in that unit. Millions of millions hold any ByteCount.
inline constexpr ByteCount largestBytesTotal{2, 1410065407};                     // 9 999 999 999
inline constexpr ByteCount largestThousandsTotal{2328, 1316134911};              // 10^13 - 1
inline constexpr ByteCount largestMillionsTotal{2328306, 1874919423};            // 10^16 - 1
inline constexpr ByteCount largestThousandMillionsTotal{2328306436, 2313682943}; // 10^19 - 1

// Picks 'B', 'K', 'M', 'G' or 'T' for the whole report, the finest in which largestFigure
// has at most ten digits; never finer than unitOption already is. largestFigure is the grand
// total, or a listed drive's figure where that is larger.
void chooseUnit(char& unitOption, const ByteCount& largestFigure, const ByteMath& math);

// The number field of value in the unit: 13 characters, right-aligned, digits grouped by commas;
// wider only when the figure has more than ten digits. work receives the raw figure (room for
// rawFigureSize), field the number field (room for fieldBufferSize). zeroFix shows "0" for a
// value below one unit instead of a blank field.
void formatCount(const ByteCount& value, bool zeroFix, char unitOption, char* work, char* field, const ByteMath& math);

// Rewrites text in place as a number field and returns its length with the terminator (14 for
// the 13-character field); a text of more than 35 characters is left alone and gives 0.
// The text's storage holds at least fieldBufferSize characters; a field is never wider than
// fieldBufferSize - 1.
std::uint32_t groupDigits(char* text);

} // namespace kestra
