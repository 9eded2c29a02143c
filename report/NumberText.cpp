#include "report/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace kestra {

namespace {

constexpr std::size_t longestGroupedText = 35;

// The units from the finest, with the largest figure each still shows in ten digits.
constexpr char unitLetters[] = {'B', 'K', 'M', 'G', 'T'};
constexpr ByteCount largestFigures[] = {largestBytesTotal, largestThousandsTotal, largestMillionsTotal,
                                        largestThousandMillionsTotal};

// 0 for bytes (and for no unit yet) up to 4 for millions of millions; each step cuts three digits.
std::size_t unitRank(char unitOption)
{
    const auto* const found = std::find(std::begin(unitLetters), std::end(unitLetters), unitOption);
    return found == std::end(unitLetters) ? 0 : static_cast<std::size_t>(found - std::begin(unitLetters));
}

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

void chooseUnit(char& unitOption, const ByteCount& largestFigure, const ByteMath& math)
{
    std::size_t needed = 0;
    while (needed < std::size(largestFigures) && math.compare(largestFigure, largestFigures[needed]) == compareAbove) {
        ++needed;
    }
    unitOption = unitLetters[std::max(needed, unitRank(unitOption))];
}

void formatCount(const ByteCount& value, bool zeroFix, char unitOption, char* work, char* field, const ByteMath& math)
{
    SplitDecimal split;
    math.toSplitDecimal(value, split);
    // Printed where any three unsigned longs fit, so no format is ever cut; since every group
    // stays below one thousand million and the top one below 19, the raw figure is always 20
    // characters.
    char raw[3 * 20 + 1];
    const auto remainder = static_cast<unsigned long>(split.remainder);
    const auto billions = static_cast<unsigned long>(split.billions);
    if (split.quintillions != 0) {
        std::snprintf(raw, sizeof raw, "%2lu%09lu%09lu", static_cast<unsigned long>(split.quintillions), billions,
                      remainder);
    } else if (split.billions != 0) {
        std::snprintf(raw, sizeof raw, "%11lu%09lu", billions, remainder);
    } else {
        std::snprintf(raw, sizeof raw, "           %9lu", remainder);
    }
    std::memcpy(work, raw, rawFigureSize);
    // Cutting digits divides by the unit and rounds down.
    work[rawFigureSize - 1 - 3 * unitRank(unitOption)] = '\0';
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
