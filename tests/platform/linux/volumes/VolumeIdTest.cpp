/*
 * Tests how a volume's label and serial are found, from pure text rules up to real file system
 * images. The first tests cover turning UUIDs into 32-bit serials, undoing udev's escapes and
 * comparing type names. The next ones cover VolumeFacts, where sources are asked in turn and a
 * later one may fill only what earlier ones left unknown. The last ones make small images with
 * mkfs and let probeVolume read them. Throughout, an empty label means that the volume is known to
 * have none, while nullopt means that nobody has told yet.
 */
#include "platform/linux/volumes/VolumeId.h"
#include "platform/linux/query/MountQuery.h"
#include "platform/linux/volumes/BlkidLibrary.h"
#include "platform/linux/volumes/BlockDevices.h"
#include "tests/support/SystemProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace kestra::linuxos {
namespace {

struct SerialCase {
    const char* name;
    const char* uuid;
    const char* fsType;
    std::optional<std::uint32_t> expected;
};

class SerialFromUuidTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialFromUuidTest, TakesTheVolumeSerial)
{
    EXPECT_EQ(serialFromUuidText(GetParam().uuid, GetParam().fsType), GetParam().expected);
}

// Dashes are passed over when digits are counted, so 2023-01-02-03-04-05-00 gives 20230102. The
// type matters for sixteen digits: 0123456789ABCDEF gives its last eight, 89ABCDEF, as ntfs, but
// its first eight, 01234567, as hfsplus. Fewer than eight digits are taken as they are, without
// filling up.
INSTANTIATE_TEST_SUITE_P(
    Uuids, SerialFromUuidTest,
    ::testing::Values(
        SerialCase{"FatSerialIsTheVolumeSerial", "1A2B-3C4D", "vfat", 0x1A2B3C4D},
        SerialCase{"ExfatSerialIsTheVolumeSerial", "1a2b-3c4d", "exfat", 0x1A2B3C4D},
        SerialCase{"UuidGivesItsFirstEightDigits", "0fa1e2d3-c4b5-4a69-8877-665544332211", "ext4", 0x0FA1E2D3},
        SerialCase{"NtfsGivesTheLowHalfOfItsSerial", "0123456789ABCDEF", "ntfs", 0x89ABCDEF},
        SerialCase{"SixteenDigitsOfAnotherTypeGiveTheFirstEight", "0123456789ABCDEF", "hfsplus", 0x01234567},
        SerialCase{"ShortSerialIsTakenWhole", "ABC", "minix", 0xABC},
        SerialCase{"IsoDateStampGivesItsFirstDigits", "2023-01-02-03-04-05-00", "iso9660", 0x20230102},
        SerialCase{"NoDigitsNoSerial", "", "ext4", std::nullopt},
        SerialCase{"NotHexNoSerial", "zz-top", "ext4", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SerialFromUuidBytes, SixteenBytesGiveTheFirstFourBigEndian)
{
    const std::uint8_t uuid[16] = {0x1A, 0x2B, 0x3C, 0x4D, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(serialFromUuidBytes(uuid, 16), 0x1A2B3C4Du);
    // Refused although the four bytes wanted are there: a length of 8 is not a whole UUID.
    EXPECT_EQ(serialFromUuidBytes(uuid, 8), std::nullopt);
    const std::uint8_t zeros[16] = {};
    // A UUID of zeros stands for none, so it gives no serial instead of the serial 0.
    EXPECT_EQ(serialFromUuidBytes(zeros, 16), std::nullopt);
}

// The doubled backslashes are C++ spelling; the text itself holds \x20. An escape needs two hex
// digits after the x, and one cut short or not hex stays in the text unchanged.
TEST(DecodeUdevText, UndoesHexEscapesOnly)
{
    EXPECT_EQ(decodeUdevText("My\\x20Disk"), "My Disk");
    EXPECT_EQ(decodeUdevText("back\\x5cslash"), "back\\slash");
    EXPECT_EQ(decodeUdevText("cut\\x2"), "cut\\x2");
    EXPECT_EQ(decodeUdevText("odd\\xzz"), "odd\\xzz");
}

// The first argument is the type as mounted, the second the type a record gives. ext4 can mount an
// ext3 volume, ntfs3 is a driver's name for ntfs, and fuseblk does not tell which file system lies
// behind it. An empty recorded type contradicts nothing.
TEST(TypesAgree, StaleRecordsShowByTheirType)
{
    EXPECT_TRUE(typesAgree("btrfs", "btrfs"));
    EXPECT_FALSE(typesAgree("btrfs", "ext4"));
    EXPECT_TRUE(typesAgree("ext4", "ext3"));
    EXPECT_TRUE(typesAgree("ntfs3", "ntfs"));
    EXPECT_TRUE(typesAgree("fuseblk", "exfat"));
    EXPECT_TRUE(typesAgree("xfs", ""));
    EXPECT_FALSE(typesAgree("vfat", "exfat"));
}

TEST(VolumeFacts, LaterSourcesFillOnlyWhatIsMissing)
{
    VolumeFacts facts{std::string(), std::nullopt, ""};
    facts.fillFrom(VolumeFacts{std::string("OTHER"), 0x1234u, "ext4"});
    // The empty label was already an answer, so OTHER must not replace it; the missing serial is
    // filled.
    EXPECT_EQ(facts.label, std::string());
    EXPECT_EQ(facts.serial, 0x1234u);
    EXPECT_TRUE(facts.complete());
}

struct KernelUuidCase {
    const char* name;
    // An errno value, 0 when the UUID ioctl succeeded.
    int uuidError;
    std::uint8_t uuidLength;
    std::uint8_t firstByte;
    std::optional<std::uint32_t> serial;
    bool complete; // no later source is asked
};

class KernelUuidTest : public ::testing::TestWithParam<KernelUuidCase> {};

// The label ioctl answered (no label); what the UUID ioctl gave decides whether udev and
// libblkid are asked for the serial.
TEST_P(KernelUuidTest, SettlesTheSerialOrLeavesItToLaterSources)
{
    MountAnswers answers;
    answers.uuidError = GetParam().uuidError;
    answers.uuidLength = GetParam().uuidLength;
    // The other bytes keep their initial value, so 0x1A here is expected to give the serial
    // 0x1A000000, the first byte being the highest.
    answers.uuid[0] = GetParam().firstByte;
    VolumeFacts facts = volumeFactsOf(answers);
    EXPECT_EQ(facts.label, std::string());
    EXPECT_EQ(facts.serial, GetParam().serial);
    EXPECT_EQ(facts.complete(), GetParam().complete);
}

// Zeros of full length are an answer, namely that there is no serial, and the facts are complete.
// A short UUID or ENOTTY answers nothing, so the serial stays open.
INSTANTIATE_TEST_SUITE_P(Answers, KernelUuidTest,
                         ::testing::Values(KernelUuidCase{"UuidGivesTheSerial", 0, 16, 0x1A, 0x1A000000u, true},
                                           KernelUuidCase{"UuidOfZerosMeansNone", 0, 16, 0, std::nullopt, true},
                                           KernelUuidCase{"ShortUuidIsNoAnswer", 0, 8, 0, std::nullopt, false},
                                           KernelUuidCase{"NoIoctlNoAnswer", ENOTTY, 0, 0, std::nullopt, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(VolumeFacts, KnownAbsentSerialIsNotFilledFromLaterSources)
{
    // The last member marks the serial as known to be absent. Without it the nullopt would count
    // as not yet known, and 0x1234 would be taken.
    VolumeFacts facts{std::string("OWN"), std::nullopt, "", true};
    facts.fillFrom(VolumeFacts{std::string("OWN"), 0x1234u, "ext4"});
    EXPECT_EQ(facts.serial, std::nullopt);
    EXPECT_TRUE(facts.complete());
}

// libblkid is opened at run time: its name and every call the model makes must be found.
TEST(BlkidLibrary, OpensWithEveryCall)
{
    const BlkidLibrary* library = blkidLibrary();
    ASSERT_NE(library, nullptr);
    // A second call must give the same table, not open the library again.
    EXPECT_EQ(blkidLibrary(), library);
}

// libblkid reads an image file as it reads a device; no mount and no root needed.
class ProbeImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char pattern[] = "/tmp/kestra-probe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string image(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(ProbeImageTest, Ext4LabelAndUuid)
{
    const std::string path = image("ext4.img");
    const std::string mkfs = testing::systemProgram("mkfs.ext4");
    if (mkfs.empty()) {
        FAIL() << testing::notInstalled("mkfs.ext4");
    }
    // The image is a sparse file of 8 MB, and -F keeps mkfs from objecting that it is no block
    // device. The label's inner quotes are for the shell, as it holds a space.
    ASSERT_EQ(std::system(("truncate -s 8M " + path + " && " + mkfs
                           + " -q -F -L 'KESTRA EXT4' "
                             "-U 0fa1e2d3-c4b5-4a69-8877-665544332211 "
                           + path + " 2>/dev/null")
                              .c_str()),
              0);
    VolumeFacts facts = probeVolume(path.c_str());
    EXPECT_EQ(facts.label, "KESTRA EXT4");
    EXPECT_EQ(facts.serial, 0x0FA1E2D3u);
}

TEST_F(ProbeImageTest, FatVolumeSerial)
{
    const std::string path = image("fat.img");
    const std::string mkfs = testing::systemProgram("mkfs.fat");
    if (mkfs.empty()) {
        FAIL() << testing::notInstalled("mkfs.fat");
    }
    // With -C mkfs.fat creates the file itself, 2048 blocks of 1 KB, so no truncate is needed; -i
    // sets the serial expected below.
    ASSERT_EQ(std::system((mkfs + " -C -i 1A2B3C4D -n KESTRAFAT " + path + " 2048 >/dev/null 2>&1").c_str()), 0);
    VolumeFacts facts = probeVolume(path.c_str());
    EXPECT_EQ(facts.label, "KESTRAFAT");
    EXPECT_EQ(facts.serial, 0x1A2B3C4Du);
}

TEST_F(ProbeImageTest, UnlabelledVolumeHasAnEmptyLabel)
{
    const std::string path = image("plain.img");
    const std::string mkfs = testing::systemProgram("mkfs.fat");
    if (mkfs.empty()) {
        FAIL() << testing::notInstalled("mkfs.fat");
    }
    ASSERT_EQ(std::system((mkfs + " -C -i 00C0FFEE " + path + " 2048 >/dev/null 2>&1").c_str()), 0);
    VolumeFacts facts = probeVolume(path.c_str());
    // Not nullopt: the file system was recognised and has no label, so no later source need be
    // asked for one.
    EXPECT_EQ(facts.label, std::string());
    EXPECT_EQ(facts.serial, 0x00C0FFEEu);
}

TEST_F(ProbeImageTest, NoFileSystemNoFacts)
{
    const std::string path = image("zeros.img");
    ASSERT_EQ(std::system(("truncate -s 1M " + path).c_str()), 0);
    VolumeFacts facts = probeVolume(path.c_str());
    // Unlike the unlabelled volume above, an image without a file system leaves the label unknown.
    EXPECT_FALSE(facts.label);
    EXPECT_FALSE(facts.serial);
}

} // namespace
} // namespace kestra::linuxos
