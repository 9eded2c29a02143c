/*
 * Turns composed report lines into the sentences a screen reader says. Drive and totals lines are
 * cut at the report's fixed columns, after the hidden first character is skipped, and each cut is
 * squeezed of its padding. A drive's file-system name, label and serial come from its record
 * instead of the line. An empty line yields empty figures, not a failure.
 */
#include "ui/DriveWords.h"

#include "report/NumberText.h"
#include "report/ReportLayout.h"

#include <cstring>
#include <string_view>

namespace kestra {
namespace {

// A totals line has its caption behind the figures, so the caption begins here, one field width
// past the start of the free-space figure.
constexpr std::size_t afterFields = freeFieldColumn + numberFieldWidth;

// The words of a text, one blank between them.
std::string words(std::string_view text)
{
    std::string joined;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (!joined.empty()) {
            joined += ' ';
        }
        joined.append(text.substr(start, end - start));
        at = end;
    }
    return joined;
}

// Columns count from the character after the hidden one. A line that ends before the column gives
// an empty text, since substr throws for a start beyond the end.
std::string field(std::string_view shown, std::size_t column)
{
    return column < shown.size() ? words(shown.substr(column, numberFieldWidth)) : std::string();
}

} // namespace

std::string driveWords(const DriveRecord& record, const char* line, const char* unitName, bool largest, bool mostFree)
{
    const std::string_view shown = std::strlen(line) > 0 ? std::string_view(line + 1) : std::string_view();
    std::string spoken;
    spoken += driveLetterColumn < shown.size() ? shown.substr(driveLetterColumn, 2) : std::string_view();
    spoken += ", capacity " + field(shown, capacityFieldColumn) + ' ' + unitName;
    spoken += ", free space " + field(shown, freeFieldColumn) + ' ' + unitName;
    if (record.fsName[0] != '\0') {
        spoken += ", ";
        spoken += words(record.fsName);
    }
    std::string label = words(record.labelLine);
    if (!label.empty()) {
        if (record.attachType == 'R') {
            spoken += ", remote resource " + label;
        } else {
            // The label line's own mark of the serial, "Ser.#", said as a word.
            const std::size_t serial = label.find("Ser.# ");
            // Without the mark, serial is npos and the whole label is the name. With it, "DATA
            // Ser.# 12-34" has become "DATA Ser.# 12-34" and gives ", label DATA, serial 12-34";
            // the 6 below is the length of "Ser.# ".
            const std::string name = words(std::string_view(label).substr(0, serial));
            if (!name.empty()) {
                spoken += ", label " + name;
            }
            if (serial != std::string::npos) {
                spoken += ", serial " + label.substr(serial + 6);
            }
        }
    }
    if (largest) {
        spoken += ", largest";
    }
    if (mostFree) {
        spoken += ", most free";
    }
    return spoken;
}

std::string totalsWords(const char* line, const char* unitName)
{
    const std::string_view shown = std::strlen(line) > 0 ? std::string_view(line + 1) : std::string_view();
    std::string spoken = afterFields < shown.size() ? words(shown.substr(afterFields)) : std::string();
    spoken += ", capacity " + field(shown, capacityFieldColumn) + ' ' + unitName;
    spoken += ", free space " + field(shown, freeFieldColumn) + ' ' + unitName;
    return spoken;
}

std::string textWords(const char* text)
{
    return std::strlen(text) > 0 ? words(text + 1) : std::string();
}

} // namespace kestra
