#include "platform/linux/DiskAttributes.h"

#include "platform/linux/Refusals.h"
#include "platform/linux/SystemCalls.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// An attribute's text (a number and a line feed), or the errno of opening it.
struct Attribute {
    int error = 0;
    char text[32] = {};
    std::size_t length = 0;
};

Attribute readAttribute(int folder, const char* path)
{
    Attribute attribute;
    auto opened = sys::openAt(folder, path, O_RDONLY);
    if (opened.isError()) {
        attribute.error = opened.error().code;
        return attribute;
    }
    sys::FileDescriptor file(opened.value());
    auto got = sys::read(file.get(), attribute.text, sizeof attribute.text);
    if (got.isError()) {
        attribute.error = got.error().code;
    } else {
        attribute.length = got.value();
    }
    return attribute;
}

} // namespace

DiskFacts readDiskFacts(dev_t device)
{
    DiskFacts facts;
    // Every name below is looked up from the device's folder: the path to it, a symbolic
    // link into /sys/devices, is walked once.
    char name[48];
    std::snprintf(name, sizeof name, "/sys/dev/block/%u:%u", major(device), minor(device));
    auto opened = openPathAt<SystemCalls>(AT_FDCWD, name, O_DIRECTORY);
    if (opened.isError()) {
        facts.error = opened.error().code;
        return facts;
    }
    sys::FileDescriptor folder(opened.value());

    // A whole disk has these attributes itself; a partition's folder lies inside its disk's,
    // where they live.
    const char* disk = "";
    Attribute removable = readAttribute(folder.get(), "removable");
    if (removable.error == ENOENT && readAttribute(folder.get(), "partition").error == 0) {
        disk = "../";
        removable = readAttribute(folder.get(), "../removable");
    }
    if (removable.error != 0) {
        facts.error = removable.error;
        return facts;
    }
    facts.removable = std::string_view(removable.text, removable.length).starts_with('1');

    char path[40];
    std::snprintf(path, sizeof path, "%squeue/logical_block_size", disk);
    const Attribute size = readAttribute(folder.get(), path);
    std::uint32_t value = 0;
    auto [end, failure] = std::from_chars(size.text, size.text + size.length, value);
    if (size.error == 0 && failure == std::errc() && value != 0) {
        facts.sectorSize = value;
    }
    return facts;
}

} // namespace kestra::linuxos
