#pragma once

#include <blkid.h>

namespace kestra::linuxos {

// The libblkid calls of the drive model, from the library opened when a volume first needs it:
// where the file system or udev has answered, a run never loads it.
struct BlkidLibrary {
    decltype(&::blkid_devno_to_devname) devnoToDevname = nullptr;
    decltype(&::blkid_get_cache) getCache = nullptr;
    decltype(&::blkid_put_cache) putCache = nullptr;
    decltype(&::blkid_get_dev) getDev = nullptr;
    decltype(&::blkid_tag_iterate_begin) tagIterateBegin = nullptr;
    decltype(&::blkid_tag_next) tagNext = nullptr;
    decltype(&::blkid_tag_iterate_end) tagIterateEnd = nullptr;
    decltype(&::blkid_new_probe_from_filename) newProbeFromFilename = nullptr;
    decltype(&::blkid_free_probe) freeProbe = nullptr;
    decltype(&::blkid_probe_enable_superblocks) probeEnableSuperblocks = nullptr;
    decltype(&::blkid_probe_set_superblocks_flags) probeSetSuperblocksFlags = nullptr;
    decltype(&::blkid_do_safeprobe) doSafeprobe = nullptr;
    decltype(&::blkid_probe_lookup_value) probeLookupValue = nullptr;
};

// nullptr when libblkid cannot be opened or lacks a call. Opened once, kept for the run.
const BlkidLibrary* blkidLibrary();

} // namespace kestra::linuxos
