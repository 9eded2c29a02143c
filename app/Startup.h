#pragma once

namespace kestra {

// The windowed program from start to end: the survey with its decoded message table, the
// byte arithmetic, the options, the windows, and the objects released in order.
// Returns the exit status, 0 on every path.
int runWindowed(int argumentCount, char** arguments);

} // namespace kestra
