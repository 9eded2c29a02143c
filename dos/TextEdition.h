#pragma once

namespace kestra {

// The text edition from start to end: its own message table, the options with /T, one survey,
// the totals, one report. Returns the exit status, 0 on every path.
int runTextEdition(int argumentCount, char** arguments);

} // namespace kestra
