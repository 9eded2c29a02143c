#include "platform/linux/mounts/FileSystemTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <dlfcn.h>
#include <libmount.h>

namespace kestra::linuxos {
namespace {

// Every name libmount could know, since its lists are texts in its own file: each run of
// name characters there and each of its tails (the linker shares a tail between texts),
// and each of them with a letter added, which finds a rule for a whole prefix.
std::set<std::string> namesInLibmount()
{
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&mnt_fstype_is_netfs), &info), 0);
    std::ifstream file(info.dli_fname, std::ios::binary);
    EXPECT_TRUE(file) << info.dli_fname;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto isNameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' || c == '+';
    };
    std::set<std::string> names;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = at;
        while (end < bytes.size() && isNameCharacter(bytes[end])) {
            ++end;
        }
        for (std::size_t start = at; end - start >= 2; ++start) {
            if (end - start <= 40) {
                names.insert(bytes.substr(start, end - start));
                names.insert(bytes.substr(start, end - start) + "x");
            }
        }
        at = end + 1;
    }
    return names;
}

TEST(FileSystemTypes, ClassifiedAsLibmountClassifiesThem)
{
    const std::set<std::string> names = namesInLibmount();
    ASSERT_GT(names.size(), 1000u);
    std::size_t pseudo = 0;
    std::size_t network = 0;
    for (const std::string& name : names) {
        EXPECT_EQ(isPseudoFileSystem(name), mnt_fstype_is_pseudofs(name.c_str()) != 0) << name;
        EXPECT_EQ(isNetworkFileSystem(name), mnt_fstype_is_netfs(name.c_str()) != 0) << name;
        pseudo += isPseudoFileSystem(name);
        network += isNetworkFileSystem(name);
    }
    // The lists were found there at all: the kernel's own views and nfs are among them.
    EXPECT_GT(pseudo, 50u);
    EXPECT_GT(network, 10u);
    for (const char* name : {"proc", "sysfs", "tmpfs", "fuse", "overlay"}) {
        EXPECT_TRUE(isPseudoFileSystem(name)) << name;
    }
    for (const char* name : {"nfs", "nfs4", "cifs", "smb3", "9p", "fuse.sshfs"}) {
        EXPECT_TRUE(isNetworkFileSystem(name)) << name;
    }
    for (const char* name : {"ext4", "xfs", "btrfs", "vfat", "fuse.rclone", ""}) {
        EXPECT_FALSE(isPseudoFileSystem(name)) << name;
        EXPECT_FALSE(isNetworkFileSystem(name)) << name;
    }
}

} // namespace
} // namespace kestra::linuxos
