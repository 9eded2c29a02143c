#pragma once

#include <cstdint>

#include <linux/fs.h>
#include <sys/ioctl.h>

namespace kestra::linuxos {

// The kernel's answer to FS_IOC_GETFSUUID (Linux 6.5), declared here for older headers.
struct FsUuid2 {
    std::uint8_t len;
    std::uint8_t uuid[16];
};

} // namespace kestra::linuxos

#ifndef FS_IOC_GETFSUUID
#define FS_IOC_GETFSUUID _IOR(0x15, 0, kestra::linuxos::FsUuid2)
#endif
