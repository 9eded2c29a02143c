#include "app/Startup.h"

#include "app/MessageTable.h"
#include "app/Options.h"
#include "app/StoredTables.h"
#include "platform/cp/LinuxControlProgram.h"
#include "platform/pm/PmResources.h"
#include "platform/pm/PmWin.h"
#include "report/ByteMath.h"
#include "survey/WindowedSurvey.h"
#include "ui/MainDialog.h"
#include "ui/Resources.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"

#include <memory>

namespace kestra {

using namespace pm;

int runWindowed(int argumentCount, char** arguments)
{
    // The templates and the icon, where the program file's resources would be.
    bindProgramResources(programResources());
    // The stored texts outlive the survey, whose construction decodes them in place.
    const auto messages = std::make_unique<MessageTable>(windowedStoredTable);

    auto survey = std::make_unique<WindowedSurvey>(*messages);
    auto math = std::make_unique<ByteMath>();
    // A bad option prints the usage text; the window opens all the same.
    parseOptions(*survey, argumentCount, arguments, *messages, false);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, iconId);

    // The dialog procedures reach these for as long as the main dialog runs.
    const std::unique_ptr<LinuxControlProgram> controlProgram = makeControlProgram();
    windowedProcess() = WindowedProcess{survey.get(), math.get(), controlProgram.get(), icon, controlProgram.get()};
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDialog, NULLHANDLE, mainDialogId, nullptr);
    windowedProcess() = WindowedProcess{};

    WinDestroyPointer(icon);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    math.reset();
    survey.reset();
    return 0;
}

} // namespace kestra
