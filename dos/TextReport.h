#pragma once

#include "dos/DosSurvey.h"
#include "dos/TextScreen.h"
#include "report/ByteMath.h"

#include <cstdio>

namespace kestra {

// The report of this run's survey and totals: in colour on the screen openScreen gives, or plain
// on standard output with /T or where there is no screen to draw on.
void fillReport(DosSurvey& survey, const ByteMath& math, ScreenOpener openScreen);

// The same on a given screen (nullptr: none) and plain output.
void fillReport(DosSurvey& survey, const ByteMath& math, TextScreen* screen, std::FILE* plainOutput);

} // namespace kestra
