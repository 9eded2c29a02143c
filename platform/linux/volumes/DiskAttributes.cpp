#include "platform/linux/volumes/DiskAttributes.h"

#include "platform/linux/sys/Refusals.h"
#include "platform/linux/sys/SystemCalls.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// An attribute's text: a number and a line feed.
struct Attribute {
    char text[32] = {};
    std::size_t length = 0;
};

ErrorOr<Attribute> readAttribute(int folder, const char* path)
{
    auto opened = sys::openAt(folder, path, O_RDONLY);
    if (opened.isError()) {
        return opened.error();
    }
    sys::FileDescriptor file(opened.value());
    Attribute attribute;
    auto got = sys::read(file.get(), attribute.text, sizeof attribute.text);
    if (got.isError()) {
        return got.error();
    }
    attribute.length = got.value();
    return attribute;
}

} // namespace

ErrorOr<DiskFacts> readDiskFacts(dev_t device)
{
    // Every name below is looked up from the device's folder: the path to it, a symbolic
    // link into /sys/devices, is walked once.
    char name[48];
    std::snprintf(name, sizeof name, "/sys/dev/block/%u:%u", major(device), minor(device));
    auto opened = openPathAt<SystemCalls>(AT_FDCWD, name, O_DIRECTORY);
    if (opened.isError()) {
        return opened.error();
    }
    sys::FileDescriptor folder(opened.value());

    // A whole disk has these attributes itself; a partition's folder lies inside its disk's,
    // where they live.
    const char* disk = "";
    auto removable = readAttribute(folder.get(), "removable");
    if (removable.isError() && removable.error().code == ENOENT
        && !readAttribute(folder.get(), "partition").isError()) {
        disk = "../";
        removable = readAttribute(folder.get(), "../removable");
    }
    if (removable.isError()) {
        return removable.error();
    }
    DiskFacts facts;
    const Attribute& flag = removable.value();
    facts.removable = std::string_view(flag.text, flag.length).starts_with('1');

    char path[40];
    std::snprintf(path, sizeof path, "%squeue/logical_block_size", disk);
    const auto size = readAttribute(folder.get(), path);
    if (size.isError()) {
        return facts;
    }
    std::uint32_t value = 0;
    const Attribute& figure = size.value();
    auto [end, failure] = std::from_chars(figure.text, figure.text + figure.length, value);
    if (failure == std::errc() && value != 0) {
        facts.sectorSize = value;
    }
    return facts;
}

} // namespace kestra::linuxos
