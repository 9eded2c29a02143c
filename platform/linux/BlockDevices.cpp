/*
 * Looks up the type, label and serial of a block device's volume in three separate places: the
 * udev database, libblkid's cache, and a libblkid probe of the device itself. Each lookup ends in
 * factsOf, which turns C strings that may be null into a VolumeFacts. A library that cannot be
 * used, or a device without a record, gives an empty VolumeFacts rather than an error. Only the
 * udev context outlives a call; it stays in the object until the destructor.
 */
#include "platform/linux/BlockDevices.h"

#include "platform/linux/BlkidLibrary.h"
#include "platform/linux/UdevLibrary.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace kestra::host {

namespace {

struct DeviceUnref {
    // The release call comes from the table bound at run time, so the deleter has to carry it;
    // decltype takes only its signature.
    decltype(&::udev_device_unref) unref;
    void operator()(udev_device* device) const { unref(device); }
};
using UdevDevice = std::unique_ptr<udev_device, DeviceUnref>;

struct ProbeFree {
    decltype(&::blkid_free_probe) free;
    void operator()(blkid_struct_probe* probe) const { free(probe); }
};
struct CachePut {
    decltype(&::blkid_put_cache) put;
    void operator()(blkid_struct_cache* cache) const { put(cache); }
};
struct MallocFree {
    void operator()(char* text) const { std::free(text); }
};
using MallocText = std::unique_ptr<char, MallocFree>;

VolumeFacts factsOf(const char* type, const char* label, const char* uuid)
{
    VolumeFacts facts;
    // A source that names the type has looked at the volume: no label is then an answer.
    if (label != nullptr) {
        facts.label = label;
    } else if (type != nullptr) {
        // Type "vfat" without a label gives an empty label; with neither, the label stays as
        // constructed.
        facts.label = std::string();
    }
    if (uuid != nullptr) {
        facts.serial = serialFromUuidText(uuid, type != nullptr ? type : "");
    }
    if (type != nullptr) {
        facts.fsType = type;
    }
    return facts;
}

} // namespace

BlockDevices::~BlockDevices()
{
    // udev_ is set only through a usable library table, so the table is not checked again here.
    if (udev_ != nullptr) {
        udevLibrary()->udevUnref(udev_);
    }
}

VolumeFacts BlockDevices::udevVolume(dev_t device)
{
    const UdevLibrary* library = udevLibrary();
    if (library == nullptr) {
        return {};
    }
    // A failed udevNew leaves udev_ null, so the next call tries again.
    if (udev_ == nullptr) {
        udev_ = library->udevNew();
    }
    if (udev_ == nullptr) {
        return {};
    }
    // Block and character devices number separately, hence the 'b'.
    UdevDevice found(library->deviceNewFromDevnum(udev_, 'b', device), DeviceUnref{library->deviceUnref});
    if (!found) {
        return {};
    }
    auto property = [&](const char* name) { return library->devicePropertyValue(found.get(), name); };
    const char* encoded = property("ID_FS_LABEL_ENC");
    // Kept in a named local because factsOf is handed its c_str(). The encoded property is
    // preferred: udev replaces unusual characters in the plain one.
    std::string label = encoded != nullptr ? decodeUdevText(encoded) : std::string();
    return factsOf(property("ID_FS_TYPE"), encoded != nullptr ? label.c_str() : property("ID_FS_LABEL"),
        property("ID_FS_UUID"));
}

VolumeFacts BlockDevices::blkidCacheVolume(dev_t device)
{
    const BlkidLibrary* library = blkidLibrary();
    if (library == nullptr) {
        return {};
    }
    MallocText name(library->devnoToDevname(device));
    blkid_cache raw = nullptr;
    if (!name || library->getCache(&raw, nullptr) != 0) {
        return {};
    }
    std::unique_ptr<blkid_struct_cache, CachePut> cache(raw, CachePut{library->putCache});
    // Only what the cache holds: verifying would probe the device and rewrite the cache.
    blkid_dev entry = library->getDev(cache.get(), name.get(), 0);
    if (entry == nullptr) {
        return {};
    }
    const char* type = nullptr;
    const char* label = nullptr;
    const char* uuid = nullptr;
    blkid_tag_iterate tags = library->tagIterateBegin(entry);
    if (tags == nullptr) {
        return {};
    }
    const char* tag = nullptr;
    const char* value = nullptr;
    while (library->tagNext(tags, &tag, &value) == 0) {
        std::string_view key(tag);
        if (key == "TYPE") {
            type = value;
        } else if (key == "LABEL") {
            label = value;
        } else if (key == "UUID") {
            uuid = value;
        }
    }
    // The values belong to the cache, not the iterator, so factsOf can still read them.
    library->tagIterateEnd(tags);
    return factsOf(type, label, uuid);
}

VolumeFacts BlockDevices::blkidProbeVolume(dev_t device)
{
    const BlkidLibrary* library = blkidLibrary();
    if (library == nullptr) {
        return {};
    }
    MallocText name(library->devnoToDevname(device));
    return name ? probeVolume(name.get()) : VolumeFacts{};
}

VolumeFacts probeVolume(const char* path)
{
    const BlkidLibrary* library = blkidLibrary();
    if (library == nullptr) {
        return {};
    }
    std::unique_ptr<blkid_struct_probe, ProbeFree> probe(library->newProbeFromFilename(path),
        ProbeFree{library->freeProbe});
    if (!probe) {
        return {};
    }
    library->probeEnableSuperblocks(probe.get(), 1);
    library->probeSetSuperblocksFlags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    // Any nonzero result gives no facts: an error, nothing recognised, or conflicting signatures.
    if (library->doSafeprobe(probe.get()) != 0) {
        return {};
    }
    // An absent value becomes null, as factsOf expects; the text belongs to the probe, which lives
    // until the return.
    auto lookup = [&](const char* name) -> const char* {
        const char* value = nullptr;
        return library->probeLookupValue(probe.get(), name, &value, nullptr) == 0 ? value : nullptr;
    };
    return factsOf(lookup("TYPE"), lookup("LABEL"), lookup("UUID"));
}

} // namespace kestra::host
