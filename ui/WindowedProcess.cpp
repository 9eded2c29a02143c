/*
 * Holds the one WindowedProcess, created empty on the first call and shared by its callers.
 */
#include "ui/WindowedProcess.h"

namespace kestra {

WindowedProcess& windowedProcess()
{
    static WindowedProcess process;
    return process;
}

} // namespace kestra
