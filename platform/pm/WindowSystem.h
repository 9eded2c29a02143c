#pragma once

namespace kestra::pm {

// Whether a window system answers; where none does, the program writes text instead.
bool windowSystemAvailable();

} // namespace kestra::pm
