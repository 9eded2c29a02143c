#include "dos/TextEdition.h"

#include "app/CheckedOutput.h"
#include "app/Options.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"
#include "dos/JsonReport.h"
#include "dos/TextReport.h"
#include "report/ByteMath.h"
#include "survey/Totals.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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

// The name the program was started by, as messages on standard error give it.
std::string_view invokedName(const TextEditionStart& start, int argumentCount, char** arguments)
{
    if (argumentCount < 1 || arguments[0] == nullptr || arguments[0][0] == '\0') {
        return start.commandName;
    }
    const std::string_view path(arguments[0]);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A survey that could see no drive at all is no report of empty drives: told on standard error,
// the run ends with 1.
bool toldSurveyFailure(TextRun& run, const TextPlatform& platform, std::string_view name)
{
    const std::string failure = platform.services.surveyFailure();
    if (failure.empty()) {
        return false;
    }
    destroyObjects(run, RunEnd::afterReport);
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), failure.c_str());
    finishOutput(name);
    return true;
}

// The survey and its totals; false when it could see no drive, which has been told.
bool surveyed(TextRun& run, const TextPlatform& platform, std::string_view name)
{
    surveyDrives(*run.survey, platform.services);
    if (toldSurveyFailure(run, platform, name)) {
        return false;
    }
    computeTotals(*run.math, *run.survey);
    return true;
}

// The document for scripts in place of the report; the survey is timed with its totals.
int writeDocument(TextRun& run, const TextPlatform& platform, std::string_view name)
{
    const auto begun = std::chrono::steady_clock::now();
    if (!surveyed(run, platform, name)) {
        return 1;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    writeOutput(stdout,
                composeJsonReport(*run.survey, *run.math, platform.details,
                                  {programVersion(), static_cast<std::uint64_t>(took.count())}));
    destroyObjects(run, RunEnd::afterReport);
    return finishOutput(name);
}

} // namespace

int runTextEdition(const TextEditionStart& start, const TextPlatform& platform, int argumentCount, char** arguments)
{
    TextRun run;
    createSurvey(run, start);
    createByteMath(run);
    const std::string_view name = invokedName(start, argumentCount, arguments);
    if (const InfoRequest request = infoRequest(argumentCount, arguments); request != InfoRequest::none) {
        answerInfoRequest(request, *run.messages, start.commandName);
        destroyObjects(run, RunEnd::afterUsage);
        return finishOutput(name);
    }
    if (readOptions(run, argumentCount, arguments) == 1 && !start.reportAfterUsage) {
        destroyObjects(run, RunEnd::afterUsage);
        return finishOutput(name);
    }
    if (run.survey->jsonOption != 0) {
        return writeDocument(run, platform, name);
    }
    std::unique_ptr<TextScreen> screen = openReportScreen(*run.survey, platform.openScreen);
    // A terminal shows names as its locale's character set allows: UTF-8, or a '?' for each
    // character beyond ASCII. The locale is asked only of a name that holds such a character.
    run.survey->namesCharset = screen != nullptr ? screen->namesCharset() : NamesCharset(platform.plainCharset);
    if (!surveyed(run, platform, name)) {
        return 1;
    }
    fillReport(*run.survey, *run.math, screen.get(), stdout);
    screen.reset();
    destroyObjects(run, RunEnd::afterReport);
    return finishOutput(name);
}

} // namespace kestra
