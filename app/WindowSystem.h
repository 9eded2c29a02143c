#pragma once

namespace kestra {

// Whether a window system answers; where none does, the program writes text instead.
bool windowSystemAvailable();

} // namespace kestra
