#include "dos/FieldText.h"

#include <cstring>

namespace kestra {

namespace {

constexpr std::size_t fieldCapacity = textFieldSize - 1;

std::size_t boundedLength(const char* text, std::size_t limit)
{
    const void* end = std::memchr(text, '\0', limit);
    return end == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(end) - text);
}

} // namespace

void copyField(TextField& field, const char* source, std::size_t sourceSize)
{
    const std::size_t length = boundedLength(source, sourceSize < fieldCapacity ? sourceSize : fieldCapacity);
    std::memmove(field, source, length);
    field[length] = '\0';
}

void copyText(TextField& field, const char* text)
{
    copyField(field, text, fieldCapacity);
}

void appendText(TextField& field, const char* text)
{
    const std::size_t used = boundedLength(field, fieldCapacity);
    const std::size_t length = boundedLength(text, fieldCapacity - used);
    std::memcpy(field + used, text, length);
    field[used + length] = '\0';
}

void padWithBlanks(TextField& field, std::size_t width)
{
    std::size_t used = boundedLength(field, fieldCapacity);
    const std::size_t target = width < fieldCapacity ? width : fieldCapacity;
    while (used < target) {
        field[used++] = ' ';
    }
    field[used] = '\0';
}

void removeFirstDot(TextField& field)
{
    const std::size_t used = boundedLength(field, fieldCapacity);
    char* dot = static_cast<char*>(std::memchr(field, '.', used));
    if (dot != nullptr) {
        std::memmove(dot, dot + 1, static_cast<std::size_t>(field + used - dot));
    }
}

} // namespace kestra
