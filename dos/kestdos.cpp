#include "dos/TextEdition.h"

int main(int argumentCount, char** arguments)
{
    return kestra::runTextEdition(kestra::kestdosStart, argumentCount, arguments);
}
