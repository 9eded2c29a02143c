/*
 * Tells from a type name whether a file system is a pseudo or a network one, by lookup in constant
 * tables whose order is checked at compile time. The two tests share no state; both compare whole
 * names, and the network test also accepts a name by its beginning.
 */
#include "platform/linux/mounts/FileSystemTypes.h"

#include <algorithm>
#include <array>

namespace kestra::linuxos {

namespace {

// Sorted, for a binary search.
constexpr std::array<std::string_view, 55> pseudoTypes{
    "anon_inodefs",
    "apparmorfs",
    "autofs",
    "bdev",
    "binder",
    "binfmt_misc",
    "bpf",
    "cgroup",
    "cgroup2",
    "configfs",
    "cpuset",
    "debugfs",
    "devfs",
    "devpts",
    "devtmpfs",
    "dlmfs",
    "dmabuf",
    "drm",
    "efivarfs",
    "fuse",
    "fuse.archivemount",
    "fuse.avfsd",
    "fuse.dumpfs",
    "fuse.encfs",
    "fuse.gvfs-fuse-daemon",
    "fuse.gvfsd-fuse",
    "fuse.lxcfs",
    "fuse.rofiles-fuse",
    "fuse.vmware-vmblock",
    "fuse.xwmfs",
    "fusectl",
    "hugetlbfs",
    "ipathfs",
    "mqueue",
    "nfsd",
    "none",
    "nsfs",
    "overlay",
    "pipefs",
    "proc",
    "pstore",
    "ramfs",
    "resctrl",
    "rootfs",
    "rpc_pipefs",
    "securityfs",
    "selinuxfs",
    "smackfs",
    "sockfs",
    "spufs",
    "sysfs",
    "tmpfs",
    "tracefs",
    "vboxsf",
    "virtiofs",
};

constexpr std::array<std::string_view, 8> networkTypes{
    "afs", "cifs", "fuse.curlftpfs", "fuse.sshfs", "glusterfs", "ncpfs", "smb3", "smbfs",
};

// Every nfs version and 9p transport.
constexpr std::array<std::string_view, 2> networkPrefixes{"9p", "nfs"};

// A binary search over an unsorted table could miss a name it holds, so a name added out of order
// stops the build.
static_assert(std::is_sorted(pseudoTypes.begin(), pseudoTypes.end()));
static_assert(std::is_sorted(networkTypes.begin(), networkTypes.end()));

} // namespace

bool isPseudoFileSystem(std::string_view type)
{
    // Whole names only: fuse is found, fuse.sshfs is not.
    return std::binary_search(pseudoTypes.begin(), pseudoTypes.end(), type);
}

bool isNetworkFileSystem(std::string_view type)
{
    // The two tests can both be true: nfsd begins with nfs and is in the pseudo table too.
    return std::binary_search(networkTypes.begin(), networkTypes.end(), type)
        || std::any_of(networkPrefixes.begin(), networkPrefixes.end(),
                       [&](std::string_view prefix) { return type.starts_with(prefix); });
}

} // namespace kestra::linuxos
