#pragma once

#include <blkid.h>

#include <cstdlib>
#include <memory>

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

// A text libblkid made with malloc (a device's name), freed with it.
struct MallocFree {
    void operator()(char* text) const { std::free(text); }
};
using MallocText = std::unique_ptr<char, MallocFree>;

// nullptr when libblkid cannot be opened or lacks a call. Opened once, kept for the run.
const BlkidLibrary* blkidLibrary();

} // namespace kestra::linuxos
