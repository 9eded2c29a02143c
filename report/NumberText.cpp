#include "report/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kestra {

namespace {

constexpr std::size_t longestGroupedText = 35;
constexpr std::size_t thousandsCut = rawFigureSize - 1 - 3;
constexpr std::size_t millionsCut = rawFigureSize - 1 - 6;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Thirteen positions, or as many as the digit run and its commas need, so that no
// leading digit is ever dropped.
std::size_t fieldWidthFor(const char* text, std::size_t length)
{
    std::size_t end = length;
    while (end > 0 && !isDigit(text[end - 1])) {
        --end;
    }
    std::size_t digits = 0;
    while (digits < end && isDigit(text[end - 1 - digits])) {
        ++digits;
    }
    if (digits == 0) {
        return numberFieldWidth;
    }
    const std::size_t needed = (length - end) + digits + (digits - 1) / 3;
    return std::clamp(needed, numberFieldWidth, fieldBufferSize - 1);
}

} // namespace

void chooseUnit(char& unitOption, const ByteCount& grandTotal, const ByteMath& math)
{
    if (math.compare(grandTotal, largestThousandsTotal) == compareAbove) {
        unitOption = 'M';
    } else if (math.compare(grandTotal, largestBytesTotal) == compareAbove) {
        if (unitOption != 'M') {
            unitOption = 'K';
        }
    } else if (unitOption == 0) {
        unitOption = 'B';
    }
}

void formatCount(const ByteCount& value, bool zeroFix, char unitOption, char* work, char* field, const ByteMath& math)
{
    SplitDecimal split;
    math.toSplitDecimal(value, split);
    // Printed where any two unsigned longs fit, so no format is ever cut; since the remainder
    // stays below one thousand million, the raw figure is always 19 characters.
    char raw[2 * 20 + 1];
    const auto remainder = static_cast<unsigned long>(split.remainder);
    if (split.billions == 0) {
        std::snprintf(raw, sizeof raw, "          %9lu", remainder);
    } else {
        std::snprintf(raw, sizeof raw, "%10lu%09lu", static_cast<unsigned long>(split.billions), remainder);
    }
    std::memcpy(work, raw, rawFigureSize);
    if (unitOption == 'K') {
        work[thousandsCut] = '\0';
    } else if (unitOption == 'M') {
        work[millionsCut] = '\0';
    }
    const std::size_t length = std::strlen(work);
    if (zeroFix && length > 0 && std::strspn(work, " ") == length) {
        work[length - 1] = '0';
    }
    std::snprintf(field, fieldBufferSize, "%13s", work);
    groupDigits(field);
}

std::uint32_t groupDigits(char* text)
{
    const std::size_t length = std::strlen(text);
    if (length > longestGroupedText) {
        return 0;
    }
    const std::size_t width = fieldWidthFor(text, length);
    char field[fieldBufferSize];
    std::memset(field, ' ', width);
    field[width] = '\0';

    // position is one past the next free position; the walk goes right to left.
    std::size_t position = width;
    bool digitSeen = false;
    int sinceComma = 0;
    // Position 0 takes only a digit; a comma always has a digit to its left.
    for (std::size_t index = length; index > 0 && position > 0; --index) {
        const char c = text[index - 1];
        if (!isDigit(c)) {
            if (digitSeen || position == 1) {
                break;
            }
            field[--position] = c;
            continue;
        }
        if (sinceComma == 3) {
            if (position == 1) {
                break;
            }
            field[--position] = ',';
            sinceComma = 0;
        }
        field[--position] = c;
        ++sinceComma;
        digitSeen = true;
    }
    std::memcpy(text, field, width + 1);
    return static_cast<std::uint32_t>(width + 1);
}

} // namespace kestra
