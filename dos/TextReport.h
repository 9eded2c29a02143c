#pragma once

#include "dos/DosSurvey.h"
#include "dos/TextScreen.h"
#include "report/ByteMath.h"

#include <cstdio>
#include <memory>

namespace kestra {

// The screen the colour report draws on, from openScreen: none with /T. Opened before the
// survey, since the probe fills the names as the report's output takes them.
std::unique_ptr<TextScreen> openReportScreen(const DosSurvey& survey, ScreenOpener openScreen);

// The report of this run's survey and totals: in colour on screen, or plain on plainOutput with
// /T or where there is no screen to draw on (nullptr).
void fillReport(DosSurvey& survey, const ByteMath& math, TextScreen* screen, std::FILE* plainOutput);

} // namespace kestra
