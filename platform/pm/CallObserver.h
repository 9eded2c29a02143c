#pragma once

#include "platform/pm/PmTypes.h"

#include <functional>

namespace kestra::pm {

// Sees the connection, pointer and dialog calls as they are made, for tests: the call's name
// and the handle it made or was given to release (the template id for WinDlgBox, seen before
// the dialog is created). An empty function stops the reports.
void setCallObserver(std::function<void(const char* call, LHANDLE handle)> observer);

// Reports a call to the observer, if there is one.
void noteCall(const char* call, LHANDLE handle);

} // namespace kestra::pm
