#pragma once

#include <cstdio>
#include <string_view>

namespace kestra {

// Standard output and the terminal are written under one rule: the first write that fails is
// kept for the run, and finishOutput tells it once at the end. A reader that went away (EPIPE)
// is no failure to tell: the output was only cut short where nobody read it.

// Writes text as data; false when the write failed, the failure then kept.
bool writeOutput(std::FILE* output, std::string_view text);

// Hands what output holds to the system now; false when that failed, the failure then kept.
bool flushOutput(std::FILE* output);

// Keeps error (an errno value) as the run's write failure, for output not written through
// writeOutput; the first failure stays.
void noteWriteFailure(int error);

// Flushes and closes standard output, which may fail even where every write seemed to succeed,
// then tells a failure on standard error as "name: write error: message". Returns the exit
// status for the output: 0, or 1 when a failure was told. Nothing may write to standard output
// after it.
int finishOutput(std::string_view programName);

} // namespace kestra
