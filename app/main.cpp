#include "app/Startup.h"
#include "dos/TextEdition.h"
#include "platform/pm/WindowSystem.h"

int main(int argumentCount, char** arguments)
{
    if (!kestra::pm::windowSystemAvailable()) {
        return kestra::runTextEdition(argumentCount, arguments);
    }
    return kestra::runWindowed(argumentCount, arguments);
}
