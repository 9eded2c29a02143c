#pragma once

#include "platform/pm/PmTypes.h"

namespace kestra::pm {

// Sounds the bell: the window system's beep.
APIRET DosBeep(ULONG frequency, ULONG duration);

} // namespace kestra::pm
