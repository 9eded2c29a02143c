#include "dos/TextEdition.h"

#include "app/Options.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"
#include "dos/TextReport.h"
#include "report/ByteMath.h"
#include "survey/Totals.h"

#include <clocale>
#include <memory>

namespace kestra {

namespace {

// What start-up owns for the run. The table outlives the survey that reads it.
struct TextRun {
    std::unique_ptr<MessageTable> messages;
    std::unique_ptr<DosSurvey> survey;
    std::unique_ptr<ByteMath> math;
};

// The survey's construction decodes the table, so every text is readable from here on.
void createSurvey(TextRun& run, const TextEditionStart& start)
{
    run.messages = std::make_unique<MessageTable>(*start.stored);
    run.survey = std::make_unique<DosSurvey>(*run.messages, start.programName);
}

void createByteMath(TextRun& run)
{
    run.math = std::make_unique<ByteMath>();
}

// 1 when a bad option has printed the usage text.
std::uint32_t readOptions(TextRun& run, int argumentCount, char** arguments)
{
    return parseOptions(*run.survey, argumentCount, arguments, *run.messages, true);
}

enum class RunEnd { afterUsage, afterReport };

// After the usage text the survey goes first, after a report the arithmetic; the texts last.
void destroyObjects(TextRun& run, RunEnd end)
{
    if (end == RunEnd::afterUsage) {
        run.survey.reset();
        run.math.reset();
    } else {
        run.math.reset();
        run.survey.reset();
    }
    run.messages.reset();
}

} // namespace

int runTextEdition(const TextEditionStart& start, const TextPlatform& platform, int argumentCount, char** arguments)
{
    // Names are measured and shown in the user's character set: a label in CJK takes two columns
    // a character. Only the character set: numbers keep their own formats.
    std::setlocale(LC_CTYPE, "");
    TextRun run;
    createSurvey(run, start);
    createByteMath(run);
    if (const InfoRequest request = infoRequest(argumentCount, arguments); request != InfoRequest::none) {
        answerInfoRequest(request, *run.messages, start.commandName);
        destroyObjects(run, RunEnd::afterUsage);
        return 0;
    }
    if (readOptions(run, argumentCount, arguments) == 1 && !start.reportAfterUsage) {
        destroyObjects(run, RunEnd::afterUsage);
        return 0;
    }
    surveyDrives(*run.survey, platform.services);
    computeTotals(*run.math, *run.survey);
    fillReport(*run.survey, *run.math, platform.openScreen);
    destroyObjects(run, RunEnd::afterReport);
    return 0;
}

} // namespace kestra
