#include "app/MessageTable.h"
#include "app/Startup.h"
#include "app/StoredTables.h"
#include "app/WindowSystem.h"
#include "dos/TextEdition.h"
#include "platform/int21/Int21Services.h"
#include "platform/screen/OpenTextScreen.h"

#include <memory>

namespace {

// Where no display exists kestra writes the text report, and speaks as itself there too: its
// name and usage, and, as its window does, the report after a bad option's usage text.
constexpr kestra::TextEditionStart kestraTextStart{&kestra::kestraTextStoredTable, kestra::windowedName, true,
                                                   "kestra"};

} // namespace

int main(int argumentCount, char** arguments)
{
    if (!kestra::windowSystemAvailable()) {
        const std::unique_ptr<kestra::DosServices> services = kestra::makeDosServices();
        return kestra::runTextEdition(kestraTextStart, {*services, kestra::openTextScreen}, argumentCount, arguments);
    }
    return kestra::runWindowed(argumentCount, arguments);
}
