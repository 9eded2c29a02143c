// The survey where a sandbox refuses the calls it makes, one call at a time, through the
// refusing launcher.
#include "platform/linux/volumes/FsUuid.h"
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/stat.h>

namespace kestra::linuxos::mounttests {
namespace {

struct RefusedCall {
    const char* call;
    int error;
    const char* condition; // which calls of that name: "-" for all, else argument N&MASK=VALUE
    bool shareNotReady;    // the share, asked by a child process, is not ready; every other drive is as ever
};

// The report's drive lines by letter, with the free space of drives that other programs may be
// writing to (those the test did not make) left out.
std::map<std::string, std::string> driveLines(const std::string& report, const std::vector<std::string>& ownTexts)
{
    constexpr std::size_t freeField = 19;
    constexpr std::size_t freeWidth = 15;
    std::map<std::string, std::string> lines;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) {
        if (line.size() < 5 || line[0] != ' ' || line[1] != ' ' || line[3] != ':') {
            continue;
        }
        const bool own = std::ranges::any_of(
            ownTexts, [&](const std::string& each) { return line.find(each) != std::string::npos; });
        if (!own && line.size() > freeField) {
            line.replace(freeField, freeWidth, freeWidth, '.');
        }
        lines[line.substr(2, 2)] = line;
    }
    return lines;
}

// What older container runtimes and sandboxes answer for calls they do not know or allow:
// each call the survey makes, refused alone, keeps every figure, label and serial, or makes
// only the drives that need it not ready.
TEST_F(MountNamespaceTest, CallsASandboxRefusesKeepEveryFigureOrMakeOnlyTheirDrivesNotReady)
{
    const std::string ext4 = makeDir("ext4");
    {
        const std::string file = path("ext4.img");
        ASSERT_EQ(run("truncate -s 32M " + file
                      + " && mkfs.ext4 -q -F -L REFUSEEXT -U "
                        "4d5e6f7a-0000-4000-8000-000000000004 "
                      + file),
                  0);
        mountAt("-o loop " + file, ext4);
    }
    const std::string btrfs = makeDir("btrfs");
    {
        std::random_device random;
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-000000000005",
                      static_cast<std::uint32_t>(random()) | 0x10000000);
        const std::string file = path("btrfs.img");
        ASSERT_EQ(run("truncate -s 128M " + file + " && mkfs.btrfs -q -f -L refusebtrfs -U " + uuid + " " + file), 0);
        mountAt("-o loop " + file, btrfs);
    }
    // libblkid's cache, left from an earlier volume on the ext4 image's device: it must not
    // stand in for the file system's own label where the kernel's answer is refused.
    mountAt("-t tmpfs -o size=1M kestra-test-run", "/run");
    {
        struct stat node {};
        const std::string device = output("findmnt -no SOURCE " + ext4);
        ASSERT_EQ(stat(device.c_str(), &node), 0) << device;
        std::filesystem::create_directories("/run/blkid");
        std::ofstream("/run/blkid/blkid.tab")
            << "<device DEVNO=\"0x" << std::hex << node.st_rdev << "\" TIME=\"1\" LABEL=\"STALE\" "
            << "UUID=\"1a2b3c4d-0000-4000-8000-000000000001\" TYPE=\"ext4\">" << device << "</device>\n";
    }
    const std::string share = makeDir("share");
    startFuse("share", share, "fsname=host:/export,subtype=sshfs");
    const std::vector<std::string> own{"REFUSEEXT", "refusebtrfs", "host:/export"};
    // LeakSanitizer's end-of-run check starts a thread, which a refused clone would make fatal.
    const auto shown = [&](const std::string& prefix) {
        return driveLines(
            output("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " + prefix + KESTDOS_PROGRAM " /T"),
            own);
    };
    const auto expected = shown("");
    std::string shareLetter;
    for (const auto& [letter, line] : expected) {
        if (line.find("host:/export") != std::string::npos) {
            shareLetter = letter;
        }
    }
    ASSERT_FALSE(shareLetter.empty());
    for (const char* label : {"REFUSEEXT", "refusebtrfs"}) {
        EXPECT_TRUE(std::ranges::any_of(expected, [&](const auto& each) {
            return each.second.find(label) != std::string::npos;
        })) << label;
    }

    const std::string cloneVm = "0&" + std::to_string(CLONE_VM) + "=" + std::to_string(CLONE_VM);
    const std::string withPath = "2&" + std::to_string(O_PATH) + "=" + std::to_string(O_PATH);
    const auto request = [](unsigned long number) { return "1&0xffffffff=" + std::to_string(number); };
    const std::string label = request(FS_IOC_GETFSLABEL);
    const std::string uuid = request(FS_IOC_GETFSUUID);
    const std::string btrfsInfo = request(BTRFS_IOC_FS_INFO);
    const RefusedCall cases[] = {
        {"statx", ENOSYS, "-", false},
        {"statx", EPERM, "-", false},
        {"statx", EACCES, "-", false},
        {"statx", EINVAL, "-", false},
        {"clone", EPERM, cloneVm.c_str(), false},
        {"clone", ENOSYS, cloneVm.c_str(), false},
        {"clone", EPERM, "-", true},
        {"clone", EAGAIN, "-", true},
        {"close_range", EPERM, "-", false},
        {"close_range", ENOSYS, "-", false},
        {"ioctl", EPERM, label.c_str(), false},
        {"ioctl", ENOTTY, label.c_str(), false},
        {"ioctl", EPERM, uuid.c_str(), false},
        {"ioctl", ENOTTY, uuid.c_str(), false},
        {"ioctl", EPERM, btrfsInfo.c_str(), false},
        // Every request refused: nothing of the kernel's can show the cache's record stale.
        {"ioctl", EPERM, "-", false},
        {"ioctl", ENOSYS, "-", false},
        {"flock", EPERM, "-", false},
        {"flock", ENOSYS, "-", false},
        {"pipe2", EPERM, "-", true},
        {"pipe2", ENOSYS, "-", true},
        {"openat", EPERM, withPath.c_str(), false},
        {"openat", ENOSYS, withPath.c_str(), false},
    };
    for (const RefusedCall& each : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers find out whether memory can be read by writing it to a pipe of their
        // own: without pipe2 they report faults that are not there.
        if (std::string_view(each.call) == "pipe2") {
            continue;
        }
#endif
        SCOPED_TRACE(std::string(each.call) + " " + each.condition + " refused with " + strerrorname_np(each.error));
        const std::string asked = readFileText("statfs-calls");
        const auto lines = shown(std::string(KESTRA_REFUSING " ") + each.call + " " + std::to_string(each.error) + " '"
                                 + each.condition + "' ");
        if (each.shareNotReady) {
            EXPECT_EQ(readFileText("statfs-calls"), asked) << "the share was asked without its bound";
        }
        // A drive that is not ready has no line.
        EXPECT_EQ(lines.size(), expected.size() - (each.shareNotReady ? 1 : 0));
        for (const auto& [letter, line] : expected) {
            if (each.shareNotReady && letter == shareLetter) {
                EXPECT_FALSE(lines.contains(letter)) << lines.at(letter);
            } else if (!lines.contains(letter)) {
                ADD_FAILURE() << "no drive " << letter << ", shown as " << line;
            } else {
                EXPECT_EQ(lines.at(letter), line);
            }
        }
    }
}

} // namespace
} // namespace kestra::linuxos::mounttests
