#include "dos/TextEdition.h"

int main(int argumentCount, char** arguments)
{
    return kestra::runTextEdition(argumentCount, arguments);
}
