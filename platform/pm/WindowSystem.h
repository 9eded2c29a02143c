#pragma once

namespace kestra::pm {

// Whether a window system is there to connect to; where none is, the program writes text.
bool windowSystemAvailable();

} // namespace kestra::pm
