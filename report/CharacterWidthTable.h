#pragma once

#include <cstddef>

namespace kestra {

// What a range of characters is to a terminal that reads UTF-8; characters in no range take one
// column and begin a character of their own.
enum class CharacterKind : unsigned char {
    joining,     // no column, and part of the character before it (a combining mark, a format character)
    spacingMark, // one column, and part of the character before it
    wide,        // two columns (East Asian Wide and Fullwidth)
};

struct CharacterRange {
    char32_t first;
    char32_t last;
    CharacterKind kind;
};

// In ascending order, none overlapping.
extern const CharacterRange characterRanges[];
extern const std::size_t characterRangeCount;

} // namespace kestra
