#include "app/Startup.h"

#include "app/MessageTable.h"
#include "app/Options.h"
#include "app/StoredTables.h"
#include "platform/cp/HostControlProgram.h"
#include "report/ByteMath.h"
#include "survey/WindowedSurvey.h"
#include "ui/WindowedRun.h"

#include <memory>

namespace kestra {

namespace {

// What start-up owns for the whole run. The table outlives the survey that reads it.
struct RunObjects {
    std::unique_ptr<MessageTable> messages;
    std::unique_ptr<WindowedSurvey> survey;
    std::unique_ptr<ByteMath> math;
};

// The survey's construction decodes the table, so every text is readable from here on.
void createSurvey(RunObjects& run)
{
    run.messages = std::make_unique<MessageTable>(windowedStoredTable);
    run.survey = std::make_unique<WindowedSurvey>(*run.messages);
}

void createByteMath(RunObjects& run)
{
    run.math = std::make_unique<ByteMath>();
}

// A bad option has printed the usage text; the window opens all the same.
void readOptions(RunObjects& run, int argumentCount, char** arguments)
{
    parseOptions(*run.survey, argumentCount, arguments, *run.messages, false);
}

// The arithmetic goes first, then the survey with its records and scratch, then the texts.
void destroyObjects(RunObjects& run)
{
    run.math.reset();
    run.survey.reset();
    run.messages.reset();
}

} // namespace

int runWindowed(int argumentCount, char** arguments)
{
    RunObjects run;
    createSurvey(run);
    createByteMath(run);
    readOptions(run, argumentCount, arguments);
    const auto controlProgram = makeControlProgram();
    runWindowedEdition(*run.survey, *run.math, *controlProgram);
    destroyObjects(run);
    return 0;
}

} // namespace kestra
