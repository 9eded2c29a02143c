/*
 * Keeps one process-wide observer and passes it each noted call; setting another replaces it, and
 * an empty function turns reporting off.
 */
#include "platform/pm/CallObserver.h"

#include "platform/pm/PmAdditions.h"

#include <utility>

namespace kestra::pm {
namespace {

std::function<void(const char*, LHANDLE)>& observer()
{
    static std::function<void(const char*, LHANDLE)> current;
    return current;
}

} // namespace

void setCallObserver(std::function<void(const char* call, LHANDLE handle)> next)
{
    observer() = std::move(next);
}

void noteCall(const char* call, LHANDLE handle)
{
    if (observer()) {
        observer()(call, handle);
    }
}

} // namespace kestra::pm
