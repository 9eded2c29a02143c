#pragma once

#include <cstddef>
#include <string_view>

namespace kestra {

// Names from the system are UTF-8: a character is one byte that is no continuation byte
// (10xxxxxx) and the continuation bytes after it. Fields are cut and columns counted by
// these characters, so no character is split and a column does not drift.

// Bytes of text's longest start of at most maxBytes that ends where a character does.
std::size_t cutAtCharacter(std::string_view text, std::size_t maxBytes);
// Bytes of text's first count characters; all of text when it has fewer.
std::size_t bytesOfCharacters(std::string_view text, std::size_t count);
// Characters in text.
std::size_t characterCount(std::string_view text);

} // namespace kestra
