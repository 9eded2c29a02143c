#pragma once

#include "platform/pm/PmTypes.h"

#include <functional>

namespace kestra::pm {

// Sounds the bell: the window system's beep.
APIRET DosBeep(ULONG frequency, ULONG duration);

// Where DosBeep goes instead of the bell, for tests; an empty function restores the bell.
void setBeepObserver(std::function<void(ULONG frequency, ULONG duration)> observer);

} // namespace kestra::pm
