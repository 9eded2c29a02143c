#include "dos/TextEdition.h"

#include "app/Options.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"
#include "dos/JsonReport.h"
#include "dos/TextReport.h"
#include "report/ByteMath.h"
#include "survey/Totals.h"

#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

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

// The program's name as its command: "kestdos" for the name escape's "KESTDOS ".
std::string commandName(const TextEditionStart& start)
{
    std::string name;
    for (const char c : start.programName) {
        if (c == ' ') {
            break;
        }
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The document for scripts in place of the report; the survey is timed with its totals.
int writeDocument(TextRun& run, const TextEditionStart& start, const TextPlatform& platform)
{
    const auto begun = std::chrono::steady_clock::now();
    surveyDrives(*run.survey, platform.services);
    computeTotals(*run.math, *run.survey);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    const std::string document = composeJsonReport(*run.survey, *run.math, platform.details,
                                                   {KESTRA_VERSION, static_cast<std::uint64_t>(took.count())});
    return writeJsonReport(document, stdout, commandName(start));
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
    if (readOptions(run, argumentCount, arguments) == 1 && !start.reportAfterUsage) {
        destroyObjects(run, RunEnd::afterUsage);
        return 0;
    }
    if (run.survey->jsonOption != 0) {
        const int status = writeDocument(run, start, platform);
        destroyObjects(run, RunEnd::afterReport);
        return status;
    }
    surveyDrives(*run.survey, platform.services);
    computeTotals(*run.math, *run.survey);
    fillReport(*run.survey, *run.math, platform.openScreen);
    destroyObjects(run, RunEnd::afterReport);
    return 0;
}

} // namespace kestra
