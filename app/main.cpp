#include "app/MessageTable.h"
#include "app/Startup.h"
#include "app/StoredTables.h"
#include "dos/TextEdition.h"
#include "platform/pm/WindowSystem.h"

namespace {

// Where no display exists kestra writes the text report, and speaks as itself there too: its
// name and usage, and, as its window does, the report after a bad option's usage text.
constexpr kestra::TextEditionStart kestraTextStart{&kestra::kestraTextStoredTable, kestra::windowedName, true};

} // namespace

int main(int argumentCount, char** arguments)
{
    if (!kestra::pm::windowSystemAvailable()) {
        return kestra::runTextEdition(kestraTextStart, argumentCount, arguments);
    }
    return kestra::runWindowed(argumentCount, arguments);
}
