#include "app/CheckedOutput.h"

#include <cerrno>
#include <cstring>

namespace kestra {

namespace {

int keptFailure = 0;
// A close of standard output that nothing was written to tells nothing of the output.
bool wroteStandardOutput = false;

} // namespace

void noteWriteFailure(int error)
{
    if (keptFailure == 0) {
        keptFailure = error != 0 ? error : EIO;
    }
}

bool writeOutput(std::FILE* output, std::string_view text)
{
    if (text.empty()) {
        return true;
    }
    if (output == stdout) {
        wroteStandardOutput = true;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), output) != text.size()) {
        noteWriteFailure(errno);
        return false;
    }
    return true;
}

bool flushOutput(std::FILE* output)
{
    errno = 0;
    if (std::fflush(output) != 0) {
        noteWriteFailure(errno);
        return false;
    }
    return true;
}

int finishOutput(std::string_view programName)
{
    flushOutput(stdout);
    // A stream that failed earlier may have lost its bytes without a failure at the flush.
    if (std::ferror(stdout) != 0) {
        noteWriteFailure(EIO);
    }
    errno = 0;
    if (std::fclose(stdout) != 0 && wroteStandardOutput) {
        noteWriteFailure(errno);
    }
    if (keptFailure == 0 || keptFailure == EPIPE) {
        return 0;
    }
    std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(programName.size()), programName.data(),
                 std::strerror(keptFailure));
    return 1;
}

} // namespace kestra
