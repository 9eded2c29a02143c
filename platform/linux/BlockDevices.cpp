#include "platform/linux/BlockDevices.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <blkid.h>
#include <libudev.h>

namespace kestra::host {

namespace {

struct DeviceUnref {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using UdevDevice = std::unique_ptr<udev_device, DeviceUnref>;

struct ProbeFree {
    void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};
struct CachePut {
    void operator()(blkid_struct_cache* cache) const { blkid_put_cache(cache); }
};
struct MallocFree {
    void operator()(char* text) const { std::free(text); }
};
using MallocText = std::unique_ptr<char, MallocFree>;

// The whole disk a device belongs to; its queue and removable attribute live there.
udev_device* wholeDisk(udev_device* device)
{
    const char* type = udev_device_get_devtype(device);
    if (type != nullptr && std::strcmp(type, "partition") == 0) {
        udev_device* disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
        if (disk != nullptr)
            return disk;
    }
    return device;
}

VolumeFacts factsOf(const char* type, const char* label, const char* uuid)
{
    VolumeFacts facts;
    // A source that names the type has looked at the volume: no label is then an answer.
    if (label != nullptr)
        facts.label = label;
    else if (type != nullptr)
        facts.label = std::string();
    if (uuid != nullptr)
        facts.serial = serialFromUuidText(uuid, type != nullptr ? type : "");
    if (type != nullptr)
        facts.fsType = type;
    return facts;
}

} // namespace

BlockDevices::BlockDevices() : udev_(udev_new()) {}

BlockDevices::~BlockDevices()
{
    if (udev_ != nullptr)
        udev_unref(udev_);
}

DeviceFacts BlockDevices::describe(dev_t device) const
{
    DeviceFacts facts;
    if (udev_ == nullptr) {
        facts.error = ENOMEM;
        return facts;
    }
    errno = 0;
    UdevDevice found(udev_device_new_from_devnum(udev_, 'b', device));
    if (!found) {
        facts.error = errno != 0 ? errno : ENODEV;
        return facts;
    }
    udev_device* disk = wholeDisk(found.get());
    const char* removable = udev_device_get_sysattr_value(disk, "removable");
    facts.removable = removable != nullptr && std::string_view(removable) == "1";
    if (const char* size = udev_device_get_sysattr_value(disk, "queue/logical_block_size")) {
        std::string_view text(size);
        std::uint32_t value = 0;
        auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure == std::errc() && value != 0)
            facts.sectorSize = value;
    }
    const char* encoded = udev_device_get_property_value(found.get(), "ID_FS_LABEL_ENC");
    std::string label = encoded != nullptr ? decodeUdevText(encoded) : std::string();
    facts.volume = factsOf(udev_device_get_property_value(found.get(), "ID_FS_TYPE"),
        encoded != nullptr ? label.c_str() : udev_device_get_property_value(found.get(), "ID_FS_LABEL"),
        udev_device_get_property_value(found.get(), "ID_FS_UUID"));
    return facts;
}

VolumeFacts BlockDevices::blkidCacheVolume(dev_t device)
{
    MallocText name(blkid_devno_to_devname(device));
    blkid_cache raw = nullptr;
    if (!name || blkid_get_cache(&raw, nullptr) != 0)
        return {};
    std::unique_ptr<blkid_struct_cache, CachePut> cache(raw);
    // Only what the cache holds: verifying would probe the device and rewrite the cache.
    blkid_dev entry = blkid_get_dev(cache.get(), name.get(), 0);
    if (entry == nullptr)
        return {};
    const char* type = nullptr;
    const char* label = nullptr;
    const char* uuid = nullptr;
    blkid_tag_iterate tags = blkid_tag_iterate_begin(entry);
    if (tags == nullptr)
        return {};
    const char* tag = nullptr;
    const char* value = nullptr;
    while (blkid_tag_next(tags, &tag, &value) == 0) {
        std::string_view key(tag);
        if (key == "TYPE")
            type = value;
        else if (key == "LABEL")
            label = value;
        else if (key == "UUID")
            uuid = value;
    }
    blkid_tag_iterate_end(tags);
    return factsOf(type, label, uuid);
}

VolumeFacts BlockDevices::blkidProbeVolume(dev_t device)
{
    MallocText name(blkid_devno_to_devname(device));
    return name ? probeVolume(name.get()) : VolumeFacts{};
}

VolumeFacts probeVolume(const char* path)
{
    std::unique_ptr<blkid_struct_probe, ProbeFree> probe(blkid_new_probe_from_filename(path));
    if (!probe)
        return {};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    if (blkid_do_safeprobe(probe.get()) != 0)
        return {};
    auto lookup = [&](const char* name) -> const char* {
        const char* value = nullptr;
        return blkid_probe_lookup_value(probe.get(), name, &value, nullptr) == 0 ? value : nullptr;
    };
    return factsOf(lookup("TYPE"), lookup("LABEL"), lookup("UUID"));
}

} // namespace kestra::host
