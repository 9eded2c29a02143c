#include "app/Startup.h"

int main(int argumentCount, char** arguments)
{
    return kestra::runWindowed(argumentCount, arguments);
}
