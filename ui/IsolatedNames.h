#pragma once

#include "survey/DriveRecord.h"

#include <string>

namespace kestra {

// A drive line as the window shows it: its file-system name and its label (the name before
// "Ser.#") or remote resource each between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE,
// so that each is shown in its own direction and a right-to-left name keeps its place. line
// is the composed line (with its hidden first character); the blanks stay outside the names.
std::string isolateNames(const char* line, const DriveRecord& record);

} // namespace kestra
