/*
 * Loads libudev at run time and hands out one shared table of its entry points, or null when the
 * library or a symbol is missing, so that the program can run without it.
 */
#include "platform/linux/UdevLibrary.h"

#include <optional>

#include <dlfcn.h>

namespace kestra::host {

namespace {

template <typename Function>
bool bind(void* library, const char* name, Function*& function)
{
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

std::optional<UdevLibrary> openUdev()
{
    void* library = dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    UdevLibrary calls;
    if (bind(library, "udev_new", calls.udevNew) && bind(library, "udev_unref", calls.udevUnref)
        && bind(library, "udev_device_new_from_devnum", calls.deviceNewFromDevnum)
        && bind(library, "udev_device_unref", calls.deviceUnref)
        && bind(library, "udev_device_get_property_value", calls.devicePropertyValue)) {
        return calls;
    }
    // Only a partly bound library is unloaded; on success it stays loaded, since the returned
    // table points into it.
    dlclose(library);
    return std::nullopt;
}

} // namespace

const UdevLibrary* udevLibrary()
{
    // A failure is kept as well, so the library is looked for once per process.
    static const std::optional<UdevLibrary> calls = openUdev();
    return calls ? &*calls : nullptr;
}

} // namespace kestra::host
