#include "platform/pm/HandleTable.h"

namespace kestra::pm {

LHANDLE nextHandle()
{
    // Above HWND_DESKTOP; never 0 (NULLHANDLE).
    static LHANDLE last = 0x10000;
    return ++last;
}

} // namespace kestra::pm
