#include "dos/TextEdition.h"
#include "platform/int21/Int21Services.h"
#include "platform/screen/LocaleCharset.h"
#include "platform/screen/OpenTextScreen.h"

#include <csignal>
#include <memory>

// Where kestdos meets the platform: the DOS services on this machine's drives, with their
// details, and the controlling terminal's screen.
int main(int argumentCount, char** arguments)
{
    // A reader gone is seen as EPIPE by the write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    const std::unique_ptr<kestra::Int21Services> services = kestra::makeDosServices();
    return kestra::runTextEdition(kestra::kestdosStart,
                                  {*services, kestra::openTextScreen, kestra::standardOutputCharset, services.get()},
                                  argumentCount, arguments);
}
