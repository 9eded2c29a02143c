/*
 * Compares our reading of udev's records with libudev's. The setup finds a block device that sysfs
 * lists and covers /run with an empty tmpfs; each test then writes a record to the device's file
 * there. One test runs a table of odd records through both readers, and the others follow a record
 * through BlockDevices::udevVolume to the volume's type and label. The setup's device number and
 * path are shared by the writer, the oracle and the code under test, so all of them mean the same
 * file.
 */
#include "platform/linux/volumes/BlockDevices.h"
#include "tests/platform/linux/volumes/UdevLibrary.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {
namespace {

struct RecordCase {
    const char* name;
    std::string record;
};

// No expected values stand here, as libudev supplies them when the test runs. The records holding
// a NUL are given with a length, because a string made from the bare literal would end at the
// first NUL. The first record has to stay first: the tests use it by index and count on its label
// and type.
const RecordCase recordCases[] = {
    {"udev's own",
     "S:disk/by-uuid/5e1f\nI:1234\nE:ID_FS_TYPE=ext4\nE:ID_FS_LABEL=My_Disk\n"
     "E:ID_FS_LABEL_ENC=My\\x20Disk\nE:ID_FS_UUID=5e1f0a2c-1111\nG:systemd\n"},
    {"the last of a name holds", "E:ID_FS_LABEL=FIRST\nE:ID_FS_LABEL=SECOND\n"},
    {"an empty value takes it away", "E:ID_FS_LABEL=FIRST\nE:ID_FS_LABEL=\n"},
    {"a line without its end", "E:ID_FS_TYPE=xfs\nE:ID_FS_LABEL=CUT"},
    {"carriage returns", "E:ID_FS_TYPE=vfat\r\nE:ID_FS_LABEL=WIN\r\r\n"},
    {"a key without a colon swallows the next line", "X\nE:ID_FS_LABEL=HIDDEN\nE:ID_FS_TYPE=ext4\n"},
    {"a value begun at a line's end", "E:\nE:ID_FS_LABEL=AFTER\n"},
    {"a key at the end", "E:ID_FS_LABEL=ONE\nE"},
    {"a colon at the end", "E:ID_FS_LABEL=ONE\nE:"},
    {"a NUL in a value", std::string("E:ID_FS_LABEL=AB\0CD\nE:ID_FS_UUID=\0x\n", 35)},
    {"a NUL in a name", std::string("E:ID_FS\0_LABEL=AB\nE:ID_FS_LABEL\0=CD\n", 36)},
    {"no equals sign", "E:ID_FS_LABEL\nE:ID_FS_UUID=1234\n"},
    {"other keys", "L:ID_FS_LABEL=NO\nQ:ID_FS_UUID=NO\nE:ID_FS_TYPE=btrfs\n"},
    {"nothing", ""},
};

// What libudev reads of udev's records is the oracle: each record is written for a device
// sysfs has, in a /run of this test's own, and libudev's answers compared with ours.
class UdevRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = udevLibrary();
        ASSERT_NE(library_, nullptr);
        // Entered before the mount over /run, so that a refusal skips the test while nothing has
        // been mounted yet.
        const std::string refused = testing::enterPrivateMountNamespace();
        if (!refused.empty()) {
            GTEST_SKIP() << refused;
        }
        for (const auto& entry : std::filesystem::directory_iterator("/sys/dev/block")) {
            const std::string name = entry.path().filename().string();
            const std::size_t colon = name.find(':');
            // These names are also function-like macros of sys/sysmacros.h. A macro of that kind
            // expands only before a parenthesis, so the variables do not clash with it, and
            // major(device_) further down is the macro.
            unsigned major = 0;
            unsigned minor = 0;
            if (colon != std::string::npos && std::from_chars(name.data(), name.data() + colon, major).ec == std::errc()
                && std::from_chars(name.data() + colon + 1, name.data() + name.size(), minor).ec == std::errc()) {
                device_ = makedev(major, minor);
                break;
            }
        }
        // Zero doubles as the sign that no entry parsed as major:minor.
        if (device_ == 0) {
            GTEST_SKIP() << "sysfs lists no block device";
        }
        ASSERT_EQ(mount("kestra-udev-test", "/run", "tmpfs", 0, "size=1M"), 0);
        std::filesystem::create_directories("/run/udev/data");
        // For device 8:2 this is /run/udev/data/b8:2, the b standing for a block device.
        path_ = "/run/udev/data/b" + std::to_string(major(device_)) + ":" + std::to_string(minor(device_));
    }

    void write(const std::string& record) const { std::ofstream(path_, std::ios::binary | std::ios::trunc) << record; }

    // Makes a new context and device for each call, so the record just written is read, not
    // properties loaded earlier. A failure and a missing property both give nullopt. The device is
    // declared after the context and so is released before it.
    std::optional<std::string> libudevProperty(const char* name) const
    {
        std::unique_ptr<udev, decltype(library_->udevUnref)> context(library_->udevNew(), library_->udevUnref);
        if (!context) {
            return std::nullopt;
        }
        std::unique_ptr<udev_device, decltype(library_->deviceUnref)> found(
            library_->deviceNewFromDevnum(context.get(), 'b', device_), library_->deviceUnref);
        if (!found) {
            return std::nullopt;
        }
        // The text belongs to the device object, so it is copied into a string before found
        // releases it.
        const char* value = library_->devicePropertyValue(found.get(), name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    const UdevLibrary* library_ = nullptr;
    dev_t device_ = 0;
    std::string path_;
};

TEST_F(UdevRecordTest, ReadsEveryPropertyAsLibudevDoes)
{
    // The oracle reads the record written here, not one of the machine's own.
    write(recordCases[0].record);
    // Stops the test if the oracle is not working: with nullopt from both sides the comparisons
    // below could pass without any record being read.
    ASSERT_EQ(libudevProperty("ID_FS_LABEL_ENC"), std::optional<std::string>("My\\x20Disk"));
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(c.name);
        write(c.record);
        for (const char* name : {"ID_FS_TYPE", "ID_FS_LABEL", "ID_FS_LABEL_ENC", "ID_FS_UUID"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(udevProperty(c.record, name), libudevProperty(name));
        }
    }
}

TEST_F(UdevRecordTest, TakesTheVolumeFromTheDevicesRecord)
{
    write(recordCases[0].record);
    const VolumeFacts facts = BlockDevices::udevVolume(device_);
    EXPECT_EQ(facts.fsType, "ext4");
    // The record also holds ID_FS_LABEL=My_Disk; the expected space shows that the encoded label
    // is preferred and decoded.
    EXPECT_EQ(facts.label, std::optional<std::string>("My Disk"));
    std::filesystem::remove(path_);
    // With the file gone the label must go too, so the answer above came from this record and was
    // not remembered.
    EXPECT_FALSE(BlockDevices::udevVolume(device_).label.has_value());
}

// A disk's record with many links runs to kilobytes, the volume's properties last: read whole
// whatever its length, a multiple of a read's block or not.
TEST_F(UdevRecordTest, ReadsARecordOfAnyLength)
{
    const std::string properties = "E:ID_FS_TYPE=ext4\nE:ID_FS_LABEL_ENC=LAST\n";
    for (const std::size_t length : {std::size_t{4096}, std::size_t{8192}, std::size_t{9000}}) {
        SCOPED_TRACE(length);
        std::string record;
        while (record.size() + properties.size() < length) {
            // A link line takes three bytes besides its filler. For 4096 the properties take 41,
            // leaving 4055: 64 lines of 63 bytes, then one of 23 with 20 letters. A remainder of
            // one or two would wrap the unsigned subtraction and overshoot, which the size check
            // below catches; the lengths chosen leave 23, 24 and 13.
            record += "S:" + std::string(std::min<std::size_t>(60, length - properties.size() - record.size() - 3), 'l')
                + "\n";
        }
        record += properties;
        ASSERT_EQ(record.size(), length);
        write(record);
        EXPECT_EQ(BlockDevices::udevVolume(device_).label, std::optional<std::string>("LAST"));
    }
}

} // namespace
} // namespace kestra::linuxos
