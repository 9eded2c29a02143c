#pragma once

#include <cstddef>
#include <string_view>

namespace kestra {

// Names from the system are UTF-8 whatever the locale: a character is a well-formed UTF-8
// sequence, or a byte that begins none. Fields are cut by these characters, so none is split,
// and never just before a combining mark, which stays with its letter.

// Bytes of text's longest start of at most maxBytes that ends where a character does and
// before no combining mark.
std::size_t cutAtCharacter(std::string_view text, std::size_t maxBytes);
// Bytes of text's first count characters; all of text when it has fewer.
std::size_t bytesOfCharacters(std::string_view text, std::size_t count);

} // namespace kestra
