/*
 * Fills and edits the fixed-size text fields of a drive record, keeping whole characters and a
 * closing NUL. Outside text is measured within a byte limit, shaped for the output's charset in a
 * local buffer, then cut and stored by putText, which the copying and appending functions share.
 * Padding and dot removal work in place, so the field must already hold its text.
 */
#include "dos/FieldText.h"

#include "report/Utf8Text.h"

#include <cstring>
#include <string_view>

namespace kestra {

namespace {

constexpr std::size_t fieldCapacity = textFieldSize - 1;

std::size_t boundedLength(const char* text, std::size_t limit)
{
    // A source may fill its whole size without a zero byte, so the search stops at limit, where
    // strlen would read on.
    const void* end = std::memchr(text, '\0', limit);
    return end == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(end) - text);
}

// The text at source, read no further than limit bytes.
std::string_view boundedText(const char* source, std::size_t limit)
{
    return std::string_view(source, boundedLength(source, limit));
}

// The room's one byte more shows whether a cut there would split a character.
std::string_view textBeyond(const char* source, std::size_t sourceSize, std::size_t room)
{
    return boundedText(source, sourceSize < room + 1 ? sourceSize : room + 1);
}

// Room for a field's text and the whole of a character that begins in its last place.
constexpr std::size_t shapedSize = textFieldSize + 4;

// source as copyField reads it, in charset, in shown.
std::string_view shapedBeyond(const char* source, std::size_t sourceSize, NamesCharset& charset,
                              char (&shown)[shapedSize])
{
    const std::string_view text = textBeyond(source, sourceSize, shapedSize - 2);
    const std::size_t length = shapeText(text, charset.forText(text), shown, sizeof shown);
    return std::string_view(shown, length);
}

void putText(TextField& field, std::size_t at, std::string_view text)
{
    // at must not exceed fieldCapacity, or the unsigned difference wraps to a huge room.
    const std::size_t length = cutAtCharacter(text, fieldCapacity - at);
    std::memmove(field + at, text.data(), length);
    field[at + length] = '\0';
}

} // namespace

void copyField(TextField& field, const char* source, std::size_t sourceSize, NamesCharset& charset)
{
    char shown[shapedSize];
    putText(field, 0, shapedBeyond(source, sourceSize, charset, shown));
}

void copyColumns(TextField& field, const char* source, std::size_t sourceSize, std::size_t columns,
                 NamesCharset& charset)
{
    char shown[shapedSize];
    const std::string_view text = shapedBeyond(source, sourceSize, charset, shown);
    // Columns are counted on the shaped text, as it will be shown; putText may still shorten the
    // result to the field's bytes.
    putText(field, 0, text.substr(0, bytesOfColumns(text, columns)));
}

void copyText(TextField& field, const char* text)
{
    putText(field, 0, boundedText(text, fieldCapacity + 1));
}

void appendText(TextField& field, const char* text)
{
    const std::size_t used = boundedLength(field, fieldCapacity);
    // With 3 bytes of room, up to 4 are read, so the cut can tell whether the third ends a
    // character.
    putText(field, used, boundedText(text, fieldCapacity - used + 1));
}

void padWithBlanks(TextField& field, std::size_t width)
{
    std::size_t used = boundedLength(field, fieldCapacity);
    std::size_t shown = shownColumns(std::string_view(field, used));
    // Columns and bytes run separately: a text of 5 columns in 6 bytes, padded to 8, gets 3 blanks
    // and takes 9 bytes.
    while (shown < width && used < fieldCapacity) {
        field[used++] = ' ';
        ++shown;
    }
    field[used] = '\0';
}

void removeFirstDot(TextField& field)
{
    const std::size_t used = boundedLength(field, fieldCapacity);
    char* dot = static_cast<char*>(std::memchr(field, '.', used));
    if (dot != nullptr) {
        // The count takes in the closing NUL: in "A.B" two bytes move, 'B' and the NUL.
        std::memmove(dot, dot + 1, static_cast<std::size_t>(field + used - dot));
    }
}

} // namespace kestra
