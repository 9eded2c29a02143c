#pragma once

#include "platform/pm/PmTypes.h"

namespace kestra::pm {

// Reports a call to the observer set with setCallObserver, if there is one.
void noteCall(const char* call, LHANDLE handle);

} // namespace kestra::pm
