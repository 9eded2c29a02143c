/*
 * Fills one table of libblkid function pointers at run time, so that the program starts without
 * the library. The callers reach libblkid through this table alone and must test it for nullptr
 * before the first call.
 */
#include "platform/linux/volumes/BlkidLibrary.h"

#include "platform/dl/LateLibrary.h"

namespace kestra::linuxos {

const BlkidLibrary* blkidLibrary()
{
    return dl::lateCalls<BlkidLibrary>("libblkid.so.1", [](dl::LateLibrary& library, BlkidLibrary& calls) {
        // The symbol names are plain strings, which the compiler cannot match with the members: a
        // wrong pairing would compile and then call a function through another one's signature.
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
    });
}

} // namespace kestra::linuxos
