#pragma once

#include "survey/DriveRecord.h"

#include <string>

namespace kestra {

// A drive line as a screen reader should say it: the letter, capacity and free space with
// their unit, the file-system name, label and serial or remote resource, and the marks in
// words; no padding, dashes or ">" marks. line is the composed line (with its hidden first
// character), before the marks are put in.
std::string driveWords(const DriveRecord& record, const char* line, const char* unitName, bool largest, bool mostFree);

// A totals line (its own caption, then capacity and free space with their unit) as a screen
// reader should say it.
std::string totalsWords(const char* line, const char* unitName);

// The words of a text (a composed text with its hidden first character), one blank between
// them: the column captions, the unit caption.
std::string textWords(const char* text);

// What a screen reader says for a separator line: nothing, it is no item of the list.
inline constexpr const char* separatorWords = "";

} // namespace kestra
