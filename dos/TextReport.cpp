/*
 * Chooses between the colour and the plain report, records that choice and the screen's colours in
 * the survey, and composes the report into the matching sink.
 */
#include "dos/TextReport.h"

#include "dos/ColourSink.h"
#include "dos/PlainSink.h"
#include "report/ReportLayout.h"

namespace kestra {

std::unique_ptr<TextScreen> openReportScreen(const DosSurvey& survey, ScreenOpener openScreen)
{
    // The terminal is looked at only for the colour report.
    return survey.textOnlyOption == 0 ? openScreen() : nullptr;
}

void fillReport(DosSurvey& survey, const ByteMath& math, TextScreen* screen, std::FILE* plainOutput)
{
    survey.colourOutput = survey.textOnlyOption == 0 && screen != nullptr ? 1 : 0;
    // Read before a sink draws, because putLine returns to these colours after each row; without a
    // screen the defaults are stored.
    survey.savedTextColour = screen != nullptr ? screen->_gettextcolor() : defaultTextColour;
    survey.savedBackColour = screen != nullptr ? screen->_getbkcolor() : defaultBackColour;
    if (survey.colourOutput == 1) {
        ColourSink sink(survey, *screen);
        composeReport(survey, math, sink);
    } else {
        PlainSink sink(survey, plainOutput);
        composeReport(survey, math, sink);
    }
}

} // namespace kestra
