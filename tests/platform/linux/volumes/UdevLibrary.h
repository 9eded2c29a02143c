#pragma once

#include <libudev.h>

namespace kestra::linuxos {

// The libudev calls that read a device's udev record: the oracle of our own reading of it.
struct UdevLibrary {
    decltype(&::udev_new) udevNew = nullptr;
    decltype(&::udev_unref) udevUnref = nullptr;
    decltype(&::udev_device_new_from_devnum) deviceNewFromDevnum = nullptr;
    decltype(&::udev_device_unref) deviceUnref = nullptr;
    decltype(&::udev_device_get_property_value) devicePropertyValue = nullptr;
};

// nullptr when libudev cannot be opened or lacks a call. Opened once, kept for the run.
const UdevLibrary* udevLibrary();

} // namespace kestra::linuxos
