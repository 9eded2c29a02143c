#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::tools {

inline constexpr std::uint32_t wordingEntries = 318;

// One element of a text as the wording file spells it.
enum class Piece : std::uint8_t { character, lineFeed, quote, name };

struct WordingPiece {
    Piece kind = Piece::character;
    char character = 0; // for Piece::character only
};

struct WordingEntry {
    std::size_t line = 0; // where the file states it; 0 for an empty entry
    std::vector<WordingPiece> pieces;
    bool ended = false; // stated with an end escape
    std::string tail;   // the hidden characters after the end escape
};

struct WordingTable {
    std::string path;
    std::array<WordingEntry, wordingEntries> entries; // entry n at index n - 1
};

// The file's entries, or false with a message naming the file, the line and the entry.
bool readWording(const std::string& path, WordingTable& table, std::string& error);
// The same from a text already in memory; path only names it in messages.
bool parseWording(std::string_view text, const std::string& path, WordingTable& table, std::string& error);

// The text as the decoder gives it back, with the name escape spelled as programName.
std::string decodedText(const WordingEntry& entry, std::string_view programName);

} // namespace kestra::tools
