#include "report/ReportLayout.h"

#include "report/ShownText.h"

#include <cstdio>
#include <iterator>
#include <string_view>

namespace kestra {

namespace {

// A mark stands in the second character of its field.
constexpr std::size_t capacityMarkColumn = capacityFieldColumn + 1;
constexpr std::size_t freeMarkColumn = freeFieldColumn + 1;
constexpr std::size_t firstBlankedColumn = 36;
constexpr std::size_t blankedColumns = 10;

// Figure columns of the ruler: a comma of each field, then the column just right of it.
constexpr std::size_t capacityRulerColumns[] = {6, 10, 14, 18};
constexpr std::size_t freeRulerColumns[] = {21, 25, 29, 33};

// The letters over those columns for each unit; 0 keeps the separator's own character.
struct RulerLetters {
    char unit;
    char letters[std::size(capacityRulerColumns)];
};
constexpr RulerLetters rulerLetters[] = {
    {'B', {'G', 'M', 'K', 0}}, {'K', {0, 'G', 'M', 'K'}}, {'M', {0, 0, 'G', 'M'}},
    {'G', {0, 0, 'T', 'G'}},   {'T', {0, 0, 'P', 'T'}},
};

std::size_t textIndex(std::size_t column)
{
    return column + 1;
}

// Writes c at a shown column only inside the text, never past its terminator.
void putAt(char* text, std::size_t column, char c)
{
    if (textIndex(column) < std::strlen(text)) {
        text[textIndex(column)] = c;
    }
}

// The letters of the unit; bytes for a unit not yet chosen.
const RulerLetters& lettersOf(char unitOption)
{
    for (const RulerLetters& each : rulerLetters) {
        if (each.unit == unitOption) {
            return each;
        }
    }
    return rulerLetters[0];
}

} // namespace

std::uint32_t unitNameEntry(char unitOption)
{
    switch (unitOption) {
    case 'K':
        return reportEntry::thousandsName;
    case 'M':
        return reportEntry::millionsName;
    case 'G':
        return reportEntry::thousandMillionsName;
    case 'T':
        return reportEntry::millionMillionsName;
    default:
        return reportEntry::bytesName;
    }
}

void composeUnitCaption(char* line, const char* caption, const char* unitName)
{
    std::snprintf(line, lineBufferSize, "\n%s %s", caption, unitName);
}

void buildRuler(char* ruler, const char* separator, char unitOption)
{
    std::snprintf(ruler, messageStorage, "%s", separator);
    const RulerLetters& letters = lettersOf(unitOption);
    for (std::size_t i = 0; i < std::size(capacityRulerColumns); ++i) {
        if (letters.letters[i] != 0) {
            putAt(ruler, capacityRulerColumns[i], letters.letters[i]);
            putAt(ruler, freeRulerColumns[i], letters.letters[i]);
        }
    }
}

void composeDriveLine(char* line, const char* format, char letter, const char* capacityField, const char* freeField,
                      const char* fsName, const char* labelLine, const char* filler)
{
    std::snprintf(line, lineBufferSize, format, letter, capacityField, freeField, fsName, labelLine);
    const std::size_t length = std::strlen(line);
    if (length == 0) {
        return;
    }
    // Counted in the terminal's columns, so a line of wide characters ends where the others do.
    const std::size_t shown = shownColumns(std::string_view(line + 1, length - 1));
    if (shown < fullLineWidth && shown < std::strlen(filler)) {
        std::snprintf(line + length, lineBufferSize - length, "%s", filler + shown);
    }
}

void putMarks(char* line, bool holdsMaxFree, bool holdsMaxTotal)
{
    if (holdsMaxFree) {
        putAt(line, freeMarkColumn, '>');
    }
    if (holdsMaxTotal) {
        putAt(line, capacityMarkColumn, '>');
    }
}

void composeTotalsLine(char* line, const char* format, const char* capacityField, const char* freeField)
{
    std::snprintf(line, lineBufferSize, format, capacityField, freeField);
}

void blankGrandTotalColumns(char* line)
{
    for (std::size_t column = firstBlankedColumn; column < firstBlankedColumn + blankedColumns; ++column) {
        putAt(line, column, ' ');
    }
}

MarkRoom markRoom(const char* capacityField, const char* freeField)
{
    const bool capacityFits = std::strlen(capacityField) == numberFieldWidth;
    return MarkRoom{capacityFits && std::strlen(freeField) == numberFieldWidth, capacityFits};
}

} // namespace kestra
