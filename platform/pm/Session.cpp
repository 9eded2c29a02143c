#include "platform/pm/CallObserver.h"
#include "platform/pm/HandleTable.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/RuntimeFolder.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>
#include <unordered_set>

namespace kestra::pm {
namespace {

struct Session {
    std::unique_ptr<QApplication> ownApplication;
    std::unordered_set<HAB> anchors;
    std::unordered_set<HMQ> queues;
};

// Never destroyed: WinTerminate ends the application object. Where Qt ends the process from
// inside its event loop instead (its display went away), the windows it would tear down at
// exit are half gone, so nothing is torn down then.
Session& session()
{
    static Session& state = *new Session;
    return state;
}

} // namespace

// The anchor block is the application object: made here unless the process already has one.
HAB WinInitialize(ULONG)
{
    Session& state = session();
    if (QApplication::instance() == nullptr) {
        const RuntimeFolderForQt runtimeFolder;
        // Reading the font configuration is most of what the first window's fonts cost; a thread
        // does it while the application object connects to the display, which is mostly waiting.
        std::thread fontConfiguration([] { FcInit(); });
        static int argumentCount = 1;
        static char programName[] = "kestra";
        static char* arguments[] = {programName, nullptr};
        state.ownApplication = std::make_unique<QApplication>(argumentCount, arguments);
        QGuiApplication::setDesktopFileName(QStringLiteral("kestra"));
        fontConfiguration.join();
    }
    HAB hab = nextHandle();
    state.anchors.insert(hab);
    noteCall("WinInitialize", hab);
    return hab;
}

// One thread, one queue: Qt's event loop of the thread that made the application object.
HMQ WinCreateMsgQueue(HAB hab, LONG)
{
    Session& state = session();
    if (!state.anchors.contains(hab)) {
        return NULLHANDLE;
    }
    HMQ hmq = nextHandle();
    state.queues.insert(hmq);
    noteCall("WinCreateMsgQueue", hmq);
    return hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq)
{
    noteCall("WinDestroyMsgQueue", hmq);
    return session().queues.erase(hmq) == 1 ? TRUE : FALSE;
}

BOOL WinTerminate(HAB hab)
{
    noteCall("WinTerminate", hab);
    Session& state = session();
    if (state.anchors.erase(hab) == 0) {
        return FALSE;
    }
    if (state.anchors.empty()) {
        state.ownApplication.reset();
    }
    return TRUE;
}

} // namespace kestra::pm
