/*
 * Gathers a volume's label, serial and type from three sources: the text of a udev record,
 * libblkid's cache, and a probe of the device itself. Each source ends in factsOf, which copies up
 * to three C strings into a VolumeFacts, so the buffers, cache or probe behind them need to live
 * only until it returns. A source that fails gives an empty VolumeFacts, in which nothing counts
 * as known, so a later source can still fill it. The two libblkid sources first ask blkidLibrary()
 * for its table and stop when there is none.
 */
#include "platform/linux/volumes/BlockDevices.h"

#include "platform/linux/sys/System.h"
#include "platform/linux/volumes/BlkidLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// The deleter carries the function pointer because libblkid is bound at run time; unique_ptr does
// not call it for a null probe.
struct ProbeFree {
    decltype(&::blkid_free_probe) free;
    void operator()(blkid_struct_probe* probe) const { free(probe); }
};
struct CachePut {
    decltype(&::blkid_put_cache) put;
    void operator()(blkid_struct_cache* cache) const { put(cache); }
};

// A null argument means the source did not give that tag. Whether it also means that the volume
// has none depends on type: with a type, a missing label becomes a known empty one; without it,
// the label stays unknown.
VolumeFacts factsOf(const char* type, const char* label, const char* uuid)
{
    VolumeFacts facts;
    // A source that names the type has looked at the volume: no label or serial is then an
    // answer, the one a probe of the device would give too.
    if (label != nullptr) {
        facts.label = label;
    } else if (type != nullptr) {
        facts.label = std::string();
    }
    if (uuid != nullptr) {
        // The type decides which half of a 16-digit UUID counts; without one the text is read as
        // not NTFS, from its first digits.
        facts.serial = serialFromUuidText(uuid, type != nullptr ? type : "");
    }
    if (type != nullptr) {
        facts.fsType = type;
        // Also set when a UUID was given but does not start with a hex digit, since serial is then
        // still empty. Without a type it stays false, which leaves the question to a later source.
        facts.serialAbsent = !facts.serial;
    }
    return facts;
}

// Where the line from there ends: at a line feed or a carriage return, whichever comes first.
std::size_t lineEnd(std::string_view text, std::size_t from)
{
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    const char* start = text.data() + from;
    std::size_t length = text.size() - from;
    const void* feed = std::memchr(start, '\n', length);
    if (feed != nullptr) {
        // Narrows the second search to the text before the line feed, so a carriage return found
        // there is the earlier of the two. In "E:A=1\r\n" searched from 3, the feed is at 6 and
        // the result is 5.
        length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
    }
    const void* carriage = std::memchr(start, '\r', length);
    if (carriage != nullptr) {
        return from + static_cast<std::size_t>(static_cast<const char*>(carriage) - start);
    }
    return feed != nullptr ? from + length : std::string_view::npos;
}

} // namespace

// Walks the record line by line and keeps going after a match, so that a later line can replace or
// remove the value.
std::optional<std::string> udevProperty(std::string_view record, std::string_view name)
{
    std::optional<std::string> found;
    std::size_t at = 0;
    while (at < record.size()) {
        if (record[at] == '\n' || record[at] == '\r') {
            ++at;
            continue;
        }
        // udev takes the character after the key as the colon and the one after that as the
        // value's first without looking for a line's end in either.
        const bool keyed = at + 1 < record.size() && record[at + 1] == ':';
        // The search starts at least two characters past at, so end + 1 moves the loop forward,
        // and a keyed entry holds at least one character. In "E:\nX=1\n" the feed at 2 is passed
        // over and the line ends at 6.
        const std::size_t end = lineEnd(record, at + (keyed ? 3 : 2));
        // A last line without a line end is left out, even when it names the property.
        if (end == std::string_view::npos) {
            break;
        }
        if (keyed && record[at] == 'E') {
            std::string_view entry = record.substr(at + 2, end - at - 2);
            // The entry ends at its first NUL, so the name and value are compared and copied as C
            // strings would be.
            entry = entry.substr(0, entry.find('\0'));
            const std::size_t equals = entry.find('=');
            // An empty value takes the property away.
            if (equals != std::string_view::npos && entry.substr(0, equals) == name) {
                if (equals + 1 < entry.size()) {
                    found = std::string(entry.substr(equals + 1));
                } else {
                    found.reset();
                }
            }
        }
        at = end + 1;
    }
    return found;
}

VolumeFacts BlockDevices::udevVolume(dev_t device)
{
    char path[48];
    std::snprintf(path, sizeof path, "/run/udev/data/b%u:%u", major(device), minor(device));
    auto opened = sys::open(path, O_RDONLY);
    if (opened.isError()) {
        return {};
    }
    sys::FileDescriptor file(opened.value());
    std::string record;
    char block[4096];
    // A full block may have more behind it: a record of exactly 4096 bytes takes a second read,
    // which returns 0 and ends the loop.
    for (;;) {
        auto got = sys::read(file.get(), block, sizeof block);
        if (got.isError()) {
            // Drops the blocks already read, because a partial record could lack a label and
            // factsOf would then report it as known to be empty.
            return {};
        }
        record.append(block, got.value());
        // A short read of a regular file is its end: udev replaces a record whole, never
        // writes into one in place.
        if (got.value() < sizeof block) {
            break;
        }
    }
    const auto type = udevProperty(record, "ID_FS_TYPE");
    const auto encoded = udevProperty(record, "ID_FS_LABEL_ENC");
    // The escaped form is preferred and decoded; the plain property serves only when the escaped
    // one is missing.
    const auto label = encoded ? std::optional<std::string>(decodeUdevText(*encoded))
                               : udevProperty(record, "ID_FS_LABEL");
    const auto uuid = udevProperty(record, "ID_FS_UUID");
    // The pointers lead into the optionals above, which therefore have to be named variables that
    // outlive the factsOf call.
    auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
    return factsOf(text(type), text(label), text(uuid));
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
    // Owns the cache from here on, so the early returns below release it too.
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
    // tag and value are lent by libblkid. The values are used after the iterator is ended but
    // while the cache is still held, which is why factsOf runs before this function returns.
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
    library->tagIterateEnd(tags);
    return factsOf(type, label, uuid);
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
    // The superblock settings have to be in place before doSafeprobe runs, as they decide which
    // values it collects for lookup.
    library->probeEnableSuperblocks(probe.get(), 1);
    library->probeSetSuperblocksFlags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    // Besides errors, a nonzero result covers finding nothing and finding conflicting signatures:
    // the volume then stays unknown instead of counting as one without a label.
    if (library->doSafeprobe(probe.get()) != 0) {
        return {};
    }
    // A missing value becomes nullptr, the form factsOf expects. The texts belong to the probe,
    // which lives until the facts are built.
    auto lookup = [&](const char* name) -> const char* {
        const char* value = nullptr;
        return library->probeLookupValue(probe.get(), name, &value, nullptr) == 0 ? value : nullptr;
    };
    return factsOf(lookup("TYPE"), lookup("LABEL"), lookup("UUID"));
}

} // namespace kestra::linuxos
