// What the code of a query's child must never become: it calls the C library and keeps a count
// of its own. The symbol check of that code is run on this object too, and must refuse it.
#include <unistd.h>

namespace {

int runs = 0;

} // namespace

int runLibcCallingChild()
{
    ++runs;
    return static_cast<int>(getpid()) + runs;
}
