/*
 * Binds the libblkid calls by name into one table of function pointers, which callers share
 * through blkidLibrary. The table counts only as a whole: a single missing symbol leaves them
 * without any.
 */
#include "platform/linux/BlkidLibrary.h"

#include "platform/dl/LateLibrary.h"

#include <optional>

namespace kestra::linuxos {

namespace {

std::optional<BlkidLibrary> openBlkid()
{
    BlkidLibrary calls;
    dl::LateLibrary library("libblkid.so.1");
    library.bind("blkid_devno_to_devname", calls.devnoToDevname)
        .bind("blkid_get_cache", calls.getCache)
        .bind("blkid_put_cache", calls.putCache)
        .bind("blkid_get_dev", calls.getDev)
        .bind("blkid_tag_iterate_begin", calls.tagIterateBegin)
        .bind("blkid_tag_next", calls.tagNext)
        .bind("blkid_tag_iterate_end", calls.tagIterateEnd)
        .bind("blkid_new_probe_from_filename", calls.newProbeFromFilename)
        .bind("blkid_free_probe", calls.freeProbe)
        .bind("blkid_probe_enable_superblocks", calls.probeEnableSuperblocks)
        .bind("blkid_probe_set_superblocks_flags", calls.probeSetSuperblocksFlags)
        .bind("blkid_do_safeprobe", calls.doSafeprobe)
        .bind("blkid_probe_lookup_value", calls.probeLookupValue);
    // Keeping the library also stops the destructor from unloading the code these pointers lead
    // to.
    if (!library.keep()) {
        return std::nullopt;
    }
    return calls;
}

} // namespace

const BlkidLibrary* blkidLibrary()
{
    // A failed opening is remembered as well, so it is not tried again.
    static const std::optional<BlkidLibrary> calls = openBlkid();
    return calls ? &*calls : nullptr;
}

} // namespace kestra::linuxos
