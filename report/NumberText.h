#pragma once

#include "report/ByteCount.h"
#include "report/ByteMath.h"

#include <cstddef>
#include <cstdint>

namespace kestra {

inline constexpr std::size_t numberFieldWidth = 13;
inline constexpr std::size_t fieldBufferSize = 32; // a field buffer: 31 characters and the terminator
inline constexpr std::size_t rawFigureSize = 20;   // 19 characters and the terminator

// The largest grand totals still shown in bytes and in thousands: ten digits in that unit.
inline constexpr ByteCount largestBytesTotal{2, 1410065407};        // 9 999 999 999
inline constexpr ByteCount largestThousandsTotal{2328, 1316134911}; // 9 999 999 999 999

// Picks 'B', 'K' or 'M' for the whole report; never finer than unitOption already is.
void chooseUnit(char& unitOption, const ByteCount& grandTotal, const ByteMath& math);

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
