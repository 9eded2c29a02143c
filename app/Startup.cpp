#include "app/Startup.h"

#include "app/MessageTable.h"
#include "app/Options.h"
#include "app/StoredTables.h"
#include "platform/cp/LinuxControlProgram.h"
#include "report/ByteMath.h"
#include "survey/WindowedSurvey.h"
#include "ui/MainDialogRun.h"

#include <memory>

namespace kestra {

int runWindowed(int argumentCount, char** arguments)
{
    // The stored texts outlive the survey, whose construction decodes them in place.
    const auto messages = std::make_unique<MessageTable>(windowedStoredTable);

    auto survey = std::make_unique<WindowedSurvey>(*messages);
    auto math = std::make_unique<ByteMath>();
    if (const InfoRequest request = infoRequest(argumentCount, arguments); request != InfoRequest::none) {
        answerInfoRequest(request, *messages, "kestra");
        math.reset();
        survey.reset();
        return 0;
    }
    // A bad option prints the usage text; the window opens all the same.
    parseOptions(*survey, argumentCount, arguments, *messages, false);
    // This machine's drives answer the survey's calls and, from the same survey, the tooltips.
    const std::unique_ptr<LinuxControlProgram> machine = makeControlProgram();
    ControlProgram& calls = *machine;
    const MountPointLookup& tooltips = *machine;
    runMainDialog(*survey, *math, calls, &tooltips);

    math.reset();
    survey.reset();
    return 0;
}

} // namespace kestra
