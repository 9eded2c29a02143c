#include "platform/linux/DiskAttributes.h"

#include "platform/linux/System.h"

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

Attribute readAttribute(const char* path)
{
    Attribute attribute;
    auto opened = sys::open(path, O_RDONLY);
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

bool exists(const char* path)
{
    return !sys::stat(path).isError();
}

} // namespace

DiskFacts readDiskFacts(dev_t device)
{
    DiskFacts facts;
    // A partition's directory lies inside its disk's, where the queue and removable live.
    char disk[64];
    std::snprintf(disk, sizeof disk, "/sys/dev/block/%u:%u/partition", major(device), minor(device));
    const bool partition = exists(disk);
    std::snprintf(disk, sizeof disk, "/sys/dev/block/%u:%u%s", major(device), minor(device), partition ? "/.." : "");

    char path[96];
    std::snprintf(path, sizeof path, "%s/removable", disk);
    const Attribute removable = readAttribute(path);
    if (removable.error != 0) {
        facts.error = removable.error;
        return facts;
    }
    facts.removable = std::string_view(removable.text, removable.length).starts_with('1');

    std::snprintf(path, sizeof path, "%s/queue/logical_block_size", disk);
    const Attribute size = readAttribute(path);
    std::uint32_t value = 0;
    auto [end, failure] = std::from_chars(size.text, size.text + size.length, value);
    if (size.error == 0 && failure == std::errc() && value != 0) {
        facts.sectorSize = value;
    }
    return facts;
}

} // namespace kestra::linuxos
