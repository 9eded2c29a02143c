#pragma once

namespace kestra {

// The display rule of both editions, from a table of our own (so no locale plays a part): a
// combining mark or another character of no width takes 0 columns, a wide or fullwidth East Asian
// character 2, any other 1.
int characterColumns(char32_t code);

// A character that belongs to the one before it (a combining mark, spacing or not, or another of
// no width): a text is never cut just before it.
bool joinsPrevious(char32_t code);

} // namespace kestra
