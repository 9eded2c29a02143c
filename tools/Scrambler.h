#pragma once

#include "tools/Wording.h"

#include <array>
#include <string>
#include <vector>

namespace kestra::tools {

inline constexpr std::size_t storedLimit = 254;  // stored characters before the terminator
inline constexpr std::size_t decodedLimit = 255; // decoded characters that fit an entry's storage

using StoredForm = std::vector<unsigned char>;
using StoredTable = std::array<StoredForm, wordingEntries>;

// Runs the decoding backwards over the whole table, front to back, with the key running on
// across the entries. False with a message naming the file, the line and the entry when a
// text cannot be stored so that it decodes back to itself, or is not safe to use.
bool scrambleTable(const WordingTable& table, StoredTable& stored, std::string& error);

} // namespace kestra::tools
