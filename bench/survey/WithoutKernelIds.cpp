// Runs a program as on a kernel that answers no label or UUID of a mounted file system
// (FS_IOC_GETFSLABEL, FS_IOC_GETFSUUID fail with ENOTTY, as where a file system or kernel
// lacks them), so that the label and serial come from udev, the blkid cache or the device.
//   kestra_bench_without_kernel_ids PROGRAM [ARGUMENT...]
#include "platform/linux/volumes/FsUuid.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>

#include <linux/fs.h>
#include <seccomp.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return 1;
    }
    for (unsigned long request :
         {static_cast<unsigned long>(FS_IOC_GETFSLABEL), static_cast<unsigned long>(FS_IOC_GETFSUUID)}) {
        // What SCMP_A1 spells as a C compound literal: the second argument equal to request.
        const scmp_arg_cmp isRequest{1, SCMP_CMP_EQ, request, 0};
        if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 1, isRequest) != 0) {
            return 1;
        }
    }
    if (seccomp_load(filter) != 0) {
        return 1;
    }
    seccomp_release(filter);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
