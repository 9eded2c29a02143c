/*
 * Fills a table of libudev function pointers at run time, so the tests need libudev's header but
 * no link against the library.
 */
#include "tests/platform/linux/volumes/UdevLibrary.h"

#include "platform/dl/LateLibrary.h"

#include <optional>

namespace kestra::linuxos {

namespace {

std::optional<UdevLibrary> openUdev()
{
    UdevLibrary calls;
    dl::LateLibrary library("libudev.so.1");
    library.bind("udev_new", calls.udevNew)
        .bind("udev_unref", calls.udevUnref)
        .bind("udev_device_new_from_devnum", calls.deviceNewFromDevnum)
        .bind("udev_device_unref", calls.deviceUnref)
        .bind("udev_device_get_property_value", calls.devicePropertyValue);
    if (!library.keep()) {
        return std::nullopt;
    }
    return calls;
}

} // namespace

const UdevLibrary* udevLibrary()
{
    // The first call runs openUdev; a failure is kept as well, so later calls return null without
    // another attempt.
    static const std::optional<UdevLibrary> calls = openUdev();
    return calls ? &*calls : nullptr;
}

} // namespace kestra::linuxos
