#include "app/MessageTable.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "app/StoredTables.h"
#include "app/WindowSystem.h"
#include "dos/TextEdition.h"
#include "platform/int21/Int21Services.h"
#include "platform/screen/LocaleCharset.h"
#include "platform/screen/OpenTextScreen.h"

#include <csignal>
#include <memory>

namespace {

// Where no display exists, or /J asks for the document for scripts, kestra runs its text
// edition, and speaks as itself there too: its name and usage, and, as its window does, the
// report after a bad option's usage text.
constexpr kestra::TextEditionStart kestraTextStart{&kestra::kestraTextStoredTable, kestra::windowedName, true,
                                                   "kestra"};

} // namespace

int main(int argumentCount, char** arguments)
{
    // A reader gone is seen as EPIPE by the write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    // The options first: with /J no window is chosen, display or not.
    if (kestra::asksForJson(argumentCount, arguments) || !kestra::windowSystemAvailable()) {
        const std::unique_ptr<kestra::Int21Services> services = kestra::makeDosServices();
        return kestra::runTextEdition(
            kestraTextStart, {*services, kestra::openTextScreen, kestra::standardOutputCharset, services.get()},
            argumentCount, arguments);
    }
    return kestra::runWindowed(argumentCount, arguments);
}
