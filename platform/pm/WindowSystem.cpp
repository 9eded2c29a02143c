/*
 * Judges by the environment alone, without connecting: a non-empty DISPLAY or WAYLAND_DISPLAY is
 * enough.
 */
#include "platform/pm/WindowSystem.h"

#include <cstdlib>

namespace kestra::pm {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool windowSystemAvailable()
{
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

} // namespace kestra::pm
