// Volumes on real devices: type, label, serial and sector size, from the kernel, udev's records
// or libblkid, also for an ordinary user and a disk that stopped answering.
#include "platform/linux/volumes/DiskAttributes.h"
#include "platform/linux/volumes/FsUuid.h"
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos::mounttests {
namespace {

struct ImageCase {
    const char* fsType;
    const char* size;
    const char* mkfs;
    const char* label; // as the model answers it: at most 11 bytes
    std::uint32_t serial;
};

TEST_F(MountNamespaceTest, LoopImagesAnswerTypeLabelSerialAndFigures)
{
    const ImageCase cases[] = {
        {"ext4", "32M", "mkfs.ext4 -q -F -L 'KESTRA EXT4' -U 1a2b3c4d-0000-4000-8000-000000000001", "KESTRA EXT4",
         0x1A2B3C4D},
        {"xfs", "300M", "mkfs.xfs -q -f -L KESTRAXFS -m uuid=2b3c4d5e-0000-4000-8000-000000000002", "KESTRAXFS",
         0x2B3C4D5E},
        {"btrfs", "128M", "mkfs.btrfs -q -f -L kestra-btrfs-volume -U 3c4d5e6f-0000-4000-8000-000000000003",
         "kestra-btrf", 0x3C4D5E6F},
    };
    for (const ImageCase& image : cases) {
        SCOPED_TRACE(image.fsType);
        const std::string file = path(std::string(image.fsType) + ".img");
        ASSERT_EQ(run(std::string("truncate -s ") + image.size + " " + file + " && " + image.mkfs + " " + file), 0);
        const std::string target = makeDir(image.fsType);
        mountAt("-o loop " + file, target);

        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        const HostDrive* drive = model->drive(*index);
        EXPECT_EQ(drive->attach, Attach::local);
        EXPECT_EQ(drive->fsType, image.fsType);
        EXPECT_TRUE(drive->source.starts_with("/dev/loop")) << drive->source;

        const auto volume = model->volume(*index);
        ASSERT_EQ(errorCode(volume), 0);
        EXPECT_EQ(volume.value().label, image.label);
        EXPECT_EQ(volume.value().serial, image.serial);

        const auto removable = model->removable(*index);
        ASSERT_EQ(errorCode(removable), 0);
        EXPECT_FALSE(removable.value());

        const auto allocation = model->allocation(*index);
        ASSERT_EQ(errorCode(allocation), 0);
        EXPECT_EQ(allocation.value().sectorSize, 512u);
        expectFiguresOfStatvfs(allocation.value(), target);
    }
}

TEST_F(MountNamespaceTest, TwoKilobyteSectorsMarkACdDrive)
{
    const std::string file = path("cd.img");
    ASSERT_EQ(run("truncate -s 64M " + file), 0);
    const std::string loop = output("losetup --find --show --sector-size 2048 " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    ASSERT_EQ(run("mkfs.ext4 -q -F -L CDLIKE " + loop), 0);
    const std::string target = makeDir("cd");
    mountAt(loop, target);

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    const auto allocation = model->allocation(*index);
    ASSERT_EQ(errorCode(allocation), 0);
    EXPECT_EQ(allocation.value().sectorSize, 2048u);
    expectFiguresOfStatvfs(allocation.value(), target);
    EXPECT_EQ(fitAllocation(allocation.value(), 0xFFFF).bytesPerSector, 2048u);
}

// A disk of 2048-byte sectors with one partition: the partition's attributes are its disk's,
// as lsblk reads them from sysfs.
TEST_F(MountNamespaceTest, PartitionHasTheRemovableAndSectorSizeOfItsDisk)
{
    const std::string file = path("parted.img");
    ASSERT_EQ(run("truncate -s 64M " + file), 0);
    {
        // A DOS partition table: one Linux partition of 8192 sectors from sector 16.
        unsigned char entry[16] = {0, 0, 0, 0, 0x83, 0, 0, 0, 16, 0, 0, 0, 0, 0x20, 0, 0};
        std::fstream image(file, std::ios::in | std::ios::out | std::ios::binary);
        image.seekp(446);
        image.write(reinterpret_cast<const char*>(entry), sizeof entry);
        image.seekp(510);
        image.write("\x55\xAA", 2);
        ASSERT_TRUE(image.good());
    }
    const std::string loop = output("losetup --find --show --partscan --sector-size 2048 " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    const std::string partition = loop + "p1";
    // The kernel may have read the table before it took the sector size.
    struct stat node {};
    if (stat(partition.c_str(), &node) != 0) {
        ASSERT_EQ(run("partx -a " + loop), 0);
    }
    for (const std::string& device : {loop, partition}) {
        SCOPED_TRACE(device);
        ASSERT_EQ(stat(device.c_str(), &node), 0);
        const auto read = readDiskFacts(node.st_rdev);
        ASSERT_EQ(errorCode(read), 0);
        const DiskFacts& facts = read.value();
        EXPECT_EQ(std::to_string(facts.sectorSize) + (facts.removable ? " 1" : " 0"),
                  output("lsblk -dno LOG-SEC,RM " + device + " | awk '{ print $1, $2 }'"));
        EXPECT_EQ(facts.sectorSize, 2048u);
    }
    EXPECT_EQ(errorCode(readDiskFacts(makedev(4095, 1048575))), ENOENT);

    ASSERT_EQ(run("mkfs.ext4 -q -F -L PARTED " + partition), 0);
    const std::string target = makeDir("parted");
    mountAt(partition, target);
    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    const auto removable = model->removable(*index);
    ASSERT_EQ(errorCode(removable), 0);
    EXPECT_FALSE(removable.value());
    const auto allocation = model->allocation(*index);
    ASSERT_EQ(errorCode(allocation), 0);
    EXPECT_EQ(allocation.value().sectorSize, 2048u);
}

struct UdevCase {
    const char* name;
    const char* record; // udev's record of the device; none when null
    int result;
    const char* label;
    std::uint32_t serial;
    bool blkidOpened;
};

// On a kernel that answers no label or UUID, udev's record answers, even that the volume has
// neither; only without a record is libblkid opened, to read the device.
TEST_F(MountNamespaceTest, WithoutTheKernelsIdsUdevAnswersBeforeLibblkid)
{
    const std::string file = path("ids.img");
    ASSERT_EQ(run("truncate -s 32M " + file + " && mkfs.ext4 -q -F -L DEVICE -U 1a2b3c4d-0000-4000-8000-000000000001 "
                  + file),
              0);
    const std::string loop = output("losetup --find --show " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    const std::string target = makeDir("ids");
    mountAt(loop, target);
    mountAt("-t tmpfs -o size=1M kestra-test-run", "/run");
    std::filesystem::create_directories("/run/udev/data");
    struct stat node {};
    ASSERT_EQ(stat(loop.c_str(), &node), 0);
    const std::string record = "/run/udev/data/b" + std::to_string(major(node.st_rdev)) + ":"
        + std::to_string(minor(node.st_rdev));

    const UdevCase cases[] = {
        {"a record of label and UUID",
         "E:ID_FS_LABEL=UDEV\nE:ID_FS_LABEL_ENC=UDEV\nE:ID_FS_UUID=5e6f7a8b-0000-4000-8000-000000000002\n"
         "E:ID_FS_TYPE=ext4\nE:ID_FS_USAGE=filesystem\n",
         0, "UDEV", 0x5E6F7A8B, false},
        {"a record of neither", "E:ID_FS_VERSION=1.0\nE:ID_FS_TYPE=ext4\nE:ID_FS_USAGE=filesystem\n", ENODATA, "", 0,
         false},
        {"no record", nullptr, 0, "DEVICE", 0x1A2B3C4D, true},
    };
    for (const UdevCase& each : cases) {
        SCOPED_TRACE(each.name);
        std::filesystem::remove(record);
        if (each.record != nullptr) {
            std::ofstream(record) << each.record;
        }
        const std::string text = runChild([&] {
            if (!refuseTheKernelsVolumeIds()) {
                return std::string("no seccomp");
            }
            auto model = makeLinuxDriveModel();
            model->refresh();
            auto index = indexOf(*model, target);
            if (!index) {
                return std::string("no letter");
            }
            const auto answer = model->volume(*index);
            const HostVolume volume = answer.isError() ? HostVolume{} : answer.value();
            const int result = errorCode(answer);
            const bool opened = dlopen("libblkid.so.1", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
            return std::to_string(result) + " " + volume.label + " " + std::to_string(volume.serial.value_or(0)) + " "
                + (opened ? "opened" : "closed");
        });
        EXPECT_EQ(text,
                  std::to_string(each.result) + " " + each.label + " " + std::to_string(each.serial) + " "
                      + (each.blkidOpened ? "opened" : "closed"));
    }
}

// A local volume whose label and serial neither the kernel nor udev tell, on a disk that has
// stopped answering (a loop device over a file that a FUSE server no longer reads): libblkid
// would read the device, and the survey must not wait on it past the bound.
TEST_F(MountNamespaceTest, VolumeOnADiskThatStoppedAnsweringIsAskedWithinTheBound)
{
    const std::string image = path("stall.img");
    ASSERT_EQ(run("truncate -s 32M " + image + " && mkfs.ext4 -q -F -L STALLED " + image), 0);
    const std::string served = makeDir("served");
    startFuse("image", served, "fsname=kestra-disk,subtype=kestradisk", "stall.img");
    const std::string loop = output("losetup --find --show --read-only " + served + "/disk.img");
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    const std::string target = makeDir("stalled");
    mountAt("-o ro " + loop, target);
    mountAt("-t tmpfs -o size=1M kestra-test-run", "/run");
    std::ofstream(image + "-stall") << "stop\n";

    // The wait is a guard against a program held for good, not a measure. The stopped disk answers
    // with errors once its server has gone: whatever waits on it ends.
    const testing::PipeText report = testing::answerOfChild(
        [&] {
            if (!refuseTheKernelsVolumeIds()) {
                return std::string("no seccomp");
            }
            const auto start = std::chrono::steady_clock::now();
            auto model = makeLinuxDriveModel();
            model->refresh();
            auto index = indexOf(*model, target);
            const int result = index ? errorCode(model->volume(*index)) : -1;
            const int figures = index ? errorCode(model->allocation(*index)) : -1;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                    - start);
            return std::to_string(result) + " " + std::to_string(figures) + " " + std::to_string(took.count());
        },
        20000, [&] { stopServers(); });
    ASSERT_TRUE(report.ended) << "the survey waited on the stopped disk";
    const std::string& text = report.text;
    std::istringstream answer(text);
    int result = -1;
    int figures = -1;
    long took = -1;
    answer >> result >> figures >> took;
    // Nothing else knows its label or serial: the volume has none to show, and its figures stand.
    EXPECT_EQ(result, ENODATA) << text;
    EXPECT_EQ(figures, 0) << text;
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 3500) << "the stopped disk held the survey past its bound";
}

TEST_F(MountNamespaceTest, OrdinaryUserSeesLabelsAndSerials)
{
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ImageCase cases[] = {
        {"btrfs", "128M", "mkfs.btrfs -q -f -L userbtrfs -U ", "userbtrfs", 0},
        {"ext4", "32M", "mkfs.ext4 -q -F -L userext4 -U ", "userext4", 0},
        {"xfs", "300M", "mkfs.xfs -q -f -L userxfs -m uuid=", "userxfs", 0},
    };
    // UUIDs of this run's own: a btrfs with the UUID of one that a test running alongside
    // has mounted gets a temporary one from the kernel, with no serial to show.
    std::random_device random;
    for (ImageCase& image : cases) {
        image.serial = static_cast<std::uint32_t>(random()) | 0x10000000;
    }
    for (const ImageCase& image : cases) {
        const std::string file = path(std::string(image.fsType) + ".img");
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-000000000001", image.serial);
        ASSERT_EQ(run(std::string("truncate -s ") + image.size + " " + file + " && " + image.mkfs + uuid + " " + file),
                  0);
        const std::string target = makeDir(image.fsType);
        mountAt("-o loop " + file, target);
    }
    const std::string report = reportAsOrdinaryUser(dir_);
    for (const ImageCase& image : cases) {
        SCOPED_TRACE(image.fsType);
        std::istringstream lines(report);
        std::string line;
        std::string found;
        while (std::getline(lines, line)) {
            if (line.find(image.label) != std::string::npos) {
                found = line;
            }
        }
        ASSERT_FALSE(found.empty()) << report;
        char serial[16];
        std::snprintf(serial, sizeof serial, "%04X:%04X", image.serial >> 16, image.serial & 0xFFFF);
        EXPECT_NE(found.find(std::string("Ser.# ") + serial), std::string::npos) << found;
    }
}

} // namespace
} // namespace kestra::linuxos::mounttests
