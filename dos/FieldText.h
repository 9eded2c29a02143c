#pragma once

#include "report/ShownText.h"
#include "survey/DriveRecord.h"

#include <cstddef>

namespace kestra {

// A record's text fields hold at most textFieldSize - 1 bytes and their NUL. The sources are
// outside input: a field is read no further than its size or its first zero. Texts are UTF-8:
// a cut never splits a character, and widths count the terminal's columns (ShownText).
using TextField = char[textFieldSize];

// field := source, at most sourceSize bytes, ending at its first zero byte, in charset.
void copyField(TextField& field, const char* source, std::size_t sourceSize, NamesCharset& charset);
// field := source as copyField reads it, cut to what fits in columns columns.
void copyColumns(TextField& field, const char* source, std::size_t sourceSize, std::size_t columns,
                 NamesCharset& charset);
// field := text (a NUL-terminated text such as a message table entry).
void copyText(TextField& field, const char* text);
// text appended, as much as fits.
void appendText(TextField& field, const char* text);
// Blanks appended up to width columns; a wider text stays as it is.
void padWithBlanks(TextField& field, std::size_t width);
// The first dot removed, the rest moved one place left.
void removeFirstDot(TextField& field);

} // namespace kestra
