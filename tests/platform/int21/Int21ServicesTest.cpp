/*
 * Checks Int21Services, the DOS-style drive calls, against a scripted drive model. Each test fills
 * the model's map, makes calls by drive number, letter or path, and reads the registers and the
 * reply bytes. The map counts from 0 for A: while DOS drive numbers count from 1, so C: is key 2
 * and number 3. Failures show in the carry flag with a code in AX, except for getDiskFreeSpace,
 * which signals them by a special AX value. Labels, types and network names are UTF-8 cut to fixed
 * byte sizes, and several tests check that no character is split.
 */
#include "platform/int21/Int21Services.h"

#include "tests/support/FakeDriveModel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace kestra::testing {
namespace {

constexpr std::uint8_t driveC = 3; // DOS drive numbers
constexpr std::uint8_t driveD = 4;
constexpr std::uint8_t driveE = 5;

// Keeps a plain pointer to the model before ownership moves into services, so tests can go on
// scripting it. The pointer is good for as long as services lives.
struct Int21Test : ::testing::Test {
    Int21Test()
    {
        auto owned = std::make_unique<FakeDriveModel>();
        model = owned.get();
        services = std::make_unique<Int21Services>(std::move(owned));
    }

    FakeDriveModel* model;
    std::unique_ptr<Int21Services> services;
};

// Reads a reply field by its size, since the fields are padded with blanks and not closed by a
// NUL.
std::string text(const unsigned char* bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::uint8_t ignoreAll(std::uint16_t, std::uint16_t)
{
    return criticalErrorIgnore;
}

// The start of a survey reads the mount table; hooking the handler reads nothing.
TEST_F(Int21Test, EverySurveyReadsTheMountTableOnce)
{
    services->setInterruptVector(criticalErrorInterrupt, ignoreAll);
    // Still zero, so neither building the services nor hooking the handler has read the table.
    EXPECT_EQ(model->refreshes, 0);
    services->startSurvey();
    EXPECT_EQ(model->refreshes, 1);
}

TEST_F(Int21Test, RemoteTest)
{
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[3] = remoteDrive("nas:/export");
    model->drives[4] = FakeHostDrive{}; // a drive entry that is attached nowhere

    const Registers local = services->ioctlIsRemote(driveC);
    EXPECT_FALSE(local.carry);
    // Just the one bit is compared, so other bits in DX are left open.
    EXPECT_EQ(local.dx & remoteDeviceBit, 0);
    const Registers remote = services->ioctlIsRemote(driveD);
    EXPECT_FALSE(remote.carry);
    EXPECT_EQ(remote.dx & remoteDeviceBit, remoteDeviceBit);
    // Refused alike are 0, which is not taken as a current drive, A: and B:, an entry attached
    // nowhere, and numbers past Z:.
    for (const std::uint8_t missing :
         {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, driveE, std::uint8_t{27}, std::uint8_t{255}}) {
        const Registers answer = services->ioctlIsRemote(missing);
        EXPECT_TRUE(answer.carry) << int{missing};
        EXPECT_EQ(answer.ax, errorInvalidDrive) << int{missing};
    }
}

// A label given to the model and the file name that the search should make of it.
struct LabelCase {
    const char* label;
    const char* name; // nullptr: nothing found
};

class VolumeLabelSearch : public Int21Test, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(VolumeLabelSearch, GivesTheLabelIn83Form)
{
    model->drives[2] = localDrive("ext4", GetParam().label, 0);
    FindBuffer area;
    // The marker bytes leave no NUL behind the name unless findFirst writes one, and the string
    // built below depends on it.
    std::memset(area.bytes, 0x5A, sizeof area.bytes);
    services->setDiskTransferAddress(area);

    const Registers answer = services->findFirst("C:\\*.*", volumeLabelAttribute);
    // A volume without a label is a search without a result, not a different error.
    if (GetParam().name == nullptr) {
        EXPECT_TRUE(answer.carry);
        EXPECT_EQ(answer.ax, errorNoMoreFiles);
        return;
    }
    ASSERT_FALSE(answer.carry);
    EXPECT_EQ(area.bytes[FindBuffer::attribute], volumeLabelAttribute);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area.bytes + FindBuffer::name)), GetParam().name);
}

// The first 8 bytes form the name and the rest, up to 11 in all, the extension: TWELVECHARSX loses
// its X and gives TWELVECH.ARS. The umlauts take 2 bytes each. ÄÖÜäöü has 12 bytes, so the last
// character goes, and 8 bytes stand before the dot. In aÄÄÄÄÄ, byte 8 would fall inside the fourth
// Ä, so the dot comes after 7 bytes and 4 bytes follow it.
INSTANTIATE_TEST_SUITE_P(Int21, VolumeLabelSearch,
                         ::testing::Values(LabelCase{"MYDISK", "MYDISK"}, LabelCase{"EIGHTCHR", "EIGHTCHR"},
                                           LabelCase{"NINECHARS", "NINECHAR.S"},
                                           LabelCase{"LONGLABEL11", "LONGLABE.L11"},
                                           LabelCase{"TWELVECHARSX", "TWELVECH.ARS"}, LabelCase{"", nullptr},
                                           // cut and split before a character, never inside one
                                           LabelCase{"ÄÖÜäöü", "ÄÖÜä.ö"}, LabelCase{"aÄÄÄÄÄ", "aÄÄÄ.ÄÄ"}));

TEST_F(Int21Test, VolumeLabelSearchFailures)
{
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[2].volumeError = ETIMEDOUT;
    model->drives[3] = remoteDrive("nas:/export");
    model->drives[4] = localDrive("ext4", "DATA", 2);
    FindBuffer area;
    services->setDiskTransferAddress(area);

    // A volume that fails to answer and a remote drive both read as having no label. A letter
    // without a drive, or a path without a letter, is a path error instead. Attributes other than
    // the volume label are tried with 0x00 and refused, and the last call shows that a lower-case
    // letter works.
    EXPECT_EQ(services->findFirst("C:\\*.*", volumeLabelAttribute).ax, errorNoMoreFiles);
    EXPECT_EQ(services->findFirst("D:\\*.*", volumeLabelAttribute).ax, errorNoMoreFiles);
    EXPECT_EQ(services->findFirst("F:\\*.*", volumeLabelAttribute).ax, errorPathNotFound);
    EXPECT_EQ(services->findFirst("\\*.*", volumeLabelAttribute).ax, errorPathNotFound);
    EXPECT_EQ(services->findFirst("E:\\*.*", 0x00).ax, errorInvalidFunction);
    EXPECT_FALSE(services->findFirst("e:\\*.*", volumeLabelAttribute).carry);
}

TEST_F(Int21Test, MediaIdOfALocalDrive)
{
    model->drives[2] = localDrive("ext4", "MYDISK", 0x1A2B3C4D);
    model->drives[3] = localDrive("fuseblk.ntfs", "ELEVENCHARS", 7);
    // Both categories have to give the same record.
    for (const std::uint8_t category : {fat32MediaCategory, diskMediaCategory}) {
        MediaIdReply reply{};
        ASSERT_FALSE(services->ioctlGetMediaId(driveC, category, reply).carry);
        EXPECT_EQ(getDword(reply.bytes + MediaIdReply::serialNumber), 0x1A2B3C4Du);
        // Six letters and five blanks fill the 11 bytes, and ext4 is padded to 8.
        EXPECT_EQ(text(reply.bytes + MediaIdReply::volumeLabel, MediaIdReply::labelSize), "MYDISK     ");
        EXPECT_EQ(text(reply.bytes + MediaIdReply::fileSystemType, MediaIdReply::typeSize), "ext4    ");
    }
    MediaIdReply reply{};
    ASSERT_FALSE(services->ioctlGetMediaId(driveD, diskMediaCategory, reply).carry);
    EXPECT_EQ(text(reply.bytes + MediaIdReply::volumeLabel, MediaIdReply::labelSize), "ELEVENCHARS");
    // The type has 12 bytes and is cut to 8, which leaves the dot at the end.
    EXPECT_EQ(text(reply.bytes + MediaIdReply::fileSystemType, MediaIdReply::typeSize), "fuseblk.");
}

// Both fields are cut before the character that would not fit whole, and padded with blanks.
TEST_F(Int21Test, MediaIdFieldsSplitNoCharacter)
{
    // The label has 12 bytes, of which five characters, 10 bytes, fit into 11 and leave one blank.
    // The type has 5 + 4 = 9 bytes; a cut at 8 would split the ä, so 7 bytes and a blank remain.
    model->drives[2] = localDrive("fuse.Ää", "ÄÖÜäöü", 1);
    MediaIdReply reply{};
    ASSERT_FALSE(services->ioctlGetMediaId(driveC, fat32MediaCategory, reply).carry);
    EXPECT_EQ(text(reply.bytes + MediaIdReply::volumeLabel, MediaIdReply::labelSize), "ÄÖÜäö ");
    EXPECT_EQ(text(reply.bytes + MediaIdReply::fileSystemType, MediaIdReply::typeSize), "fuse.Ä ");
}

TEST_F(Int21Test, MediaIdFailures)
{
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[3] = remoteDrive("nas:/export");
    // A local drive whose volume data cannot be had, as the ENODATA below says.
    model->drives[4] = localDrive("tmpfs", "", 0);
    model->drives[4].volumeError = ENODATA;
    MediaIdReply reply{};
    // A remote drive, a volume without data and an unknown category are all an invalid function;
    // just a number without a drive is an invalid drive.
    EXPECT_EQ(services->ioctlGetMediaId(driveD, fat32MediaCategory, reply).ax, errorInvalidFunction);
    EXPECT_EQ(services->ioctlGetMediaId(driveE, fat32MediaCategory, reply).ax, errorInvalidFunction);
    EXPECT_EQ(services->ioctlGetMediaId(driveC, 0x47, reply).ax, errorInvalidFunction);
    EXPECT_EQ(services->ioctlGetMediaId(6, fat32MediaCategory, reply).ax, errorInvalidDrive);
    EXPECT_TRUE(services->ioctlGetMediaId(6, fat32MediaCategory, reply).carry);
}

// A volume whose serial nobody could tell has no media record: the label is found by the
// label search, and the report shows it without a made-up serial.
TEST_F(Int21Test, LabelWithoutAKnownSerialHasNoMediaRecord)
{
    model->drives[2] = localDrive("btrfs", "NOSERIAL");
    // An absent serial differs from a serial of 0, so the model holds it as an optional value.
    model->drives[2].volume.serial.reset();
    MediaIdReply reply{};
    EXPECT_EQ(services->ioctlGetMediaId(driveC, fat32MediaCategory, reply).ax, errorInvalidFunction);
    EXPECT_EQ(services->ioctlGetMediaId(driveC, diskMediaCategory, reply).ax, errorInvalidFunction);
    FindBuffer area;
    services->setDiskTransferAddress(area);
    ASSERT_FALSE(services->findFirst("C:\\*.*", volumeLabelAttribute).carry);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area.bytes + FindBuffer::name)), "NOSERIAL");
}

// A serial that is known to be zero is still a serial.
TEST_F(Int21Test, KnownZeroSerialHasAMediaRecord)
{
    model->drives[2] = localDrive("vfat", "ZERO", 0);
    MediaIdReply reply{};
    ASSERT_FALSE(services->ioctlGetMediaId(driveC, fat32MediaCategory, reply).carry);
    EXPECT_EQ(getDword(reply.bytes + MediaIdReply::serialNumber), 0u);
}

// The index counts remote drives alone, in letter order. The local C: is passed over, so entry 0
// is E:, entry 1 is G:, and entry 2 ends the list with errorNoMoreFiles. A caller walks the list
// by raising the index until the carry is set.
TEST_F(Int21Test, RedirectionListNamesTheRemoteDrives)
{
    const std::string longSource(200, 's');
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[4] = remoteDrive("backup@nas:/export");
    model->drives[6] = remoteDrive(longSource);
    RedirectionName localName;
    RedirectionName networkName;

    Registers answer = services->getRedirectionEntry(0, localName, networkName);
    ASSERT_FALSE(answer.carry);
    // The device type is in the low byte, BL, so the high byte is masked off.
    EXPECT_EQ(answer.bx & 0xFF, diskDeviceType);
    EXPECT_STREQ(localName, "E:");
    EXPECT_STREQ(networkName, "backup@nas:/export");

    answer = services->getRedirectionEntry(1, localName, networkName);
    ASSERT_FALSE(answer.carry);
    EXPECT_STREQ(localName, "G:");
    // The source of 200 bytes is cut so that the closing NUL still fits into the buffer.
    EXPECT_EQ(std::string(networkName), longSource.substr(0, redirectionNameSize - 1));

    answer = services->getRedirectionEntry(2, localName, networkName);
    EXPECT_TRUE(answer.carry);
    EXPECT_EQ(answer.ax, errorNoMoreFiles);
}

TEST_F(Int21Test, RedirectionNameSplitsNoCharacter)
{
    // Leaves one free byte before the closing NUL. Ä needs two, so the name ends before it, and
    // the letters after it are not moved up into the gap.
    const std::string source = std::string(redirectionNameSize - 2, 's') + "Äfter";
    model->drives[4] = remoteDrive(source);
    RedirectionName localName;
    RedirectionName networkName;
    ASSERT_FALSE(services->getRedirectionEntry(0, localName, networkName).carry);
    EXPECT_EQ(std::string(networkName), std::string(redirectionNameSize - 2, 's'));
}

// A drive and the answer expected for it. AX holds 0 or 1 when the carry is clear and an error
// code when it is set.
struct RemovableCase {
    const char* name;
    FakeHostDrive drive;
    bool carry;
    std::uint16_t ax;
};

// Builds a local drive whose removable question gives this flag, or fails with result when that is
// not 0.
FakeHostDrive removableDrive(bool removable, int result)
{
    FakeHostDrive drive = localDrive("vfat", "STICK", 1);
    drive.removable = removable;
    drive.removableError = result;
    return drive;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RemovableCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const RemovableCase& given, std::ostream* out)
{
    *out << given.name;
}

class RemovableTest : public Int21Test, public ::testing::WithParamInterface<RemovableCase> {};

TEST_P(RemovableTest, AnswersAsDosDoes)
{
    // For the case without a drive nothing is stored, so the map has no entry at all for D:.
    if (GetParam().drive.drive.attach != linuxos::Attach::none) {
        model->drives[3] = GetParam().drive;
    }
    const Registers answer = services->ioctlIsRemovable(driveD);
    EXPECT_EQ(answer.carry, GetParam().carry);
    EXPECT_EQ(answer.ax, GetParam().ax);
}

// The answer in AX is 0 for removable and 1 for fixed. With ETIMEDOUT the flag does not count, and
// the drive is not ready. The name of a case becomes part of the test's name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Int21, RemovableTest,
    ::testing::Values(RemovableCase{"Removable", removableDrive(true, 0), false, 0},
                      RemovableCase{"Fixed", removableDrive(false, 0), false, 1},
                      RemovableCase{"NotReady", removableDrive(true, ETIMEDOUT), true, errorNotReady},
                      RemovableCase{"Remote", remoteDrive("//server/share"), true, errorInvalidFunction},
                      RemovableCase{"NoDrive", FakeHostDrive{}, true, errorInvalidDrive}),
    [](const ::testing::TestParamInfo<RemovableCase>& param) { return std::string(param.param.name); });

TEST_F(Int21Test, ExtendedFreeSpace)
{
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[3] = localDrive("ext4", "DATA", 2);
    model->drives[3].allocationError = ETIMEDOUT;
    FreeSpaceReply reply;
    // Prefilled so that the zeros expected in the reserved bytes must come from the call.
    std::memset(reply.bytes, 0x5A, sizeof reply.bytes);

    ASSERT_FALSE(services->getExtendedFreeSpace("c:\\", reply, FreeSpaceReply::size).carry);
    EXPECT_EQ(getWord(reply.bytes + FreeSpaceReply::structureSize), FreeSpaceReply::size);
    EXPECT_EQ(getDword(reply.bytes + FreeSpaceReply::sectorsPerCluster), 8u);
    EXPECT_EQ(getDword(reply.bytes + FreeSpaceReply::bytesPerSector), 512u);
    EXPECT_EQ(getDword(reply.bytes + FreeSpaceReply::availableClusters), 250u);
    EXPECT_EQ(getDword(reply.bytes + FreeSpaceReply::totalClusters), 1000u);
    // 1000 clusters of 8 sectors each.
    EXPECT_EQ(getDword(reply.bytes + FreeSpaceReply::totalSectors), 8000u);
    EXPECT_EQ(text(reply.bytes + FreeSpaceReply::reserved, 8), std::string(8, '\0'));

    // One byte less than the structure is refused by length, although the drive is good. The calls
    // after it have room enough, so there the drive is what fails: one does not answer in time,
    // one does not exist, and an empty path names none.
    EXPECT_EQ(services->getExtendedFreeSpace("C:\\", reply, FreeSpaceReply::size - 1).ax, errorBadLength);
    EXPECT_EQ(services->getExtendedFreeSpace("D:\\", reply, FreeSpaceReply::size).ax, errorNotReady);
    EXPECT_EQ(services->getExtendedFreeSpace("E:\\", reply, FreeSpaceReply::size).ax, errorInvalidDrive);
    EXPECT_EQ(services->getExtendedFreeSpace("", reply, FreeSpaceReply::size).ax, errorInvalidDrive);
}

TEST_F(Int21Test, ExtendedFreeSpaceKeepsLargeDrivesExact)
{
    model->drives[2] = localDrive("ext4", "BIG", 1);
    // 3,000,000,000 units fit an unsigned 32-bit count but not a signed one, and their
    // 12,288,000,000,000 bytes need 64 bits. The clusters may be regrouped, so the products are
    // compared and not the single fields.
    model->drives[2].allocation = linuxos::HostAllocation{4096, 3'000'000'000, 1'000'000'000, 512};
    FreeSpaceReply reply{};
    ASSERT_FALSE(services->getExtendedFreeSpace("C:\\", reply, FreeSpaceReply::size).carry);
    const std::uint64_t unit = std::uint64_t{getDword(reply.bytes + FreeSpaceReply::sectorsPerCluster)}
        * getDword(reply.bytes + FreeSpaceReply::bytesPerSector);
    EXPECT_EQ(unit * getDword(reply.bytes + FreeSpaceReply::totalClusters), 4096ull * 3'000'000'000);
    EXPECT_EQ(unit * getDword(reply.bytes + FreeSpaceReply::availableClusters), 4096ull * 1'000'000'000);
}

// With room for them, the reply gives the file system's byte counts after DOS's 44 bytes; a
// drive beyond 2^64 - 1 bytes is not ready, for 36h too.
TEST_F(Int21Test, ExtendedFreeSpaceGivesTheByteCounts)
{
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    struct Case {
        const char* what;
        linuxos::HostAllocation allocation;
        bool ready;
        std::uint64_t total;
        std::uint64_t available;
    };
    // The limit is on bytes: 2^63 blocks of one byte pass, while 2^63 blocks of 2^16 bytes are
    // 2^79 and do not fit. A product taken in 64 bits would wrap to 0 there.
    const Case cases[] = {
        {"4K units", {4096, 1000, 250, 512}, true, 4096000, 1024000},
        {"2^63 one-byte blocks, 2^62 free", {1, half, half / 2, 512}, true, half, half / 2},
        {"2^64 - 1 one-byte blocks", {1, ~std::uint64_t{0}, 7, 512}, true, ~std::uint64_t{0}, 7},
        {"2^63 blocks of 64 KiB", {65536, half, half, 512}, false, 0, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        model->drives[2] = localDrive("ext4", "BIG", 1);
        model->drives[2].allocation = each.allocation;
        FreeSpaceReply reply;
        std::memset(reply.bytes, 0x5A, sizeof reply.bytes);
        const Registers answer = services->getExtendedFreeSpace("C:\\", reply, FreeSpaceReply::extendedSize);
        EXPECT_EQ(answer.carry, !each.ready);
        // The older call has no error code and tells the same failure by invalidDriveAnswer in AX.
        EXPECT_EQ(services->getDiskFreeSpace(3).ax == invalidDriveAnswer, !each.ready);
        if (!each.ready) {
            EXPECT_EQ(answer.ax, errorNotReady);
            continue;
        }
        // A 1 marks the byte counts as present. Each is stored as two 32-bit halves, which are
        // joined below.
        EXPECT_EQ(getDword(reply.bytes + FreeSpaceReply::bytesGiven), 1u);
        const ByteCount total = getQword(reply.bytes + FreeSpaceReply::totalBytes);
        const ByteCount available = getQword(reply.bytes + FreeSpaceReply::availableBytes);
        EXPECT_EQ((std::uint64_t{total.high} << 32) | total.low, each.total);
        EXPECT_EQ((std::uint64_t{available.high} << 32) | available.low, each.available);

        // DOS's own 44 bytes alone: nothing is written past them.
        std::memset(reply.bytes, 0x5A, sizeof reply.bytes);
        ASSERT_FALSE(services->getExtendedFreeSpace("C:\\", reply, FreeSpaceReply::size).carry);
        // This is the first byte after the short reply, and it keeps its marker.
        EXPECT_EQ(reply.bytes[FreeSpaceReply::bytesGiven], 0x5A);
    }
}

// An allocation and whether sectors, clusters and sector size of 16 bits each can give its bytes
// exactly.
struct DiskFreeCase {
    const char* name;
    linuxos::HostAllocation allocation;
    bool exact; // the drive fits 16-bit figures without loss
};

void PrintTo(const DiskFreeCase& given, std::ostream* out)
{
    *out << given.name;
}

class DiskFreeTest : public Int21Test, public ::testing::WithParamInterface<DiskFreeCase> {};

// Whatever the drive, the figures fit 16 bits, AX never reads as an invalid drive, a
// sector is whole device sectors but never the 2048 bytes of a CD, and a drive that 16-bit
// figures can hold is shown to the byte.
TEST_P(DiskFreeTest, FiguresFitSixteenBits)
{
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[2].allocation = GetParam().allocation;
    const Registers answer = services->getDiskFreeSpace(driveC);
    // AX is the number of sectors in a cluster, but this value means an invalid drive, so a real
    // drive must not produce it.
    EXPECT_NE(answer.ax, invalidDriveAnswer);
    EXPECT_GT(answer.ax, 0);
    EXPECT_LE(answer.bx, answer.dx);
    EXPECT_EQ(answer.cx % 512, 0);
    EXPECT_NE(answer.cx, 2048);
    // For a drive too large for 16-bit figures just the ranges above are checked.
    if (GetParam().exact) {
        const std::uint64_t unit = std::uint64_t{answer.ax} * answer.cx;
        const linuxos::HostAllocation& given = GetParam().allocation;
        EXPECT_EQ(unit * answer.dx, given.unitBytes * given.totalUnits);
        EXPECT_EQ(unit * answer.bx, given.unitBytes * given.availableUnits);
    }
}

// Huge has 2^52 bytes, more than three 16-bit figures can multiply to. The odd unit has 100001
// sectors, too many for AX, but 100001 = 11 * 9091, so a sector of 11 * 512 = 5632 bytes can hold
// it. 25,000,000 units fit when 400 are joined, giving 62500 clusters of 3200 sectors. A unit of
// 64 MiB needs 131072 sectors of 512 bytes or 65536 of 1024, both too many, and 2048 is barred, so
// 4096 is the next power of two that works.
INSTANTIATE_TEST_SUITE_P(
    Int21, DiskFreeTest,
    ::testing::Values(DiskFreeCase{"Small", {4096, 1000, 250, 512}, true},
                      DiskFreeCase{"Huge", {4096, std::uint64_t{1} << 40, std::uint64_t{1} << 39, 512}, false},
                      DiskFreeCase{"OddUnitOfManySectors", {std::uint64_t{512} * 100001, 10, 5, 512}, true},
                      DiskFreeCase{"LargeDriveOfManyUnits", {4096, 25'000'000, 12'500'000, 512}, true},
                      DiskFreeCase{"UnitThatWouldBeACdSector", {64 << 20, 100, 50, 512}, true}),
    [](const ::testing::TestParamInfo<DiskFreeCase>& param) { return std::string(param.param.name); });

TEST_F(Int21Test, DiskFreeSpace)
{
    model->drives[2] = localDrive("ext4", "ROOT", 1);
    model->drives[3] = localDrive("ext4", "DATA", 2);
    model->drives[3].allocationError = EIO;

    // A drive that already fits is passed on as it is: 4096 / 512 = 8 sectors to a cluster, 1000
    // clusters, 250 free.
    const Registers small = services->getDiskFreeSpace(driveC);
    EXPECT_EQ(small.ax, 8);
    EXPECT_EQ(small.bx, 250);
    EXPECT_EQ(small.cx, 512);
    EXPECT_EQ(small.dx, 1000);
    EXPECT_EQ(services->getDiskFreeSpace(driveD).ax, invalidDriveAnswer);
    EXPECT_EQ(services->getDiskFreeSpace(driveE).ax, invalidDriveAnswer);
    // Number 0 is not taken as a current drive here either.
    EXPECT_EQ(services->getDiskFreeSpace(0).ax, invalidDriveAnswer);
}

// The model's errors tell the survey why a drive is not ready; any other is no answer.
TEST_F(Int21Test, WhyNotReadyTellsTheModelsReason)
{
    const struct {
        int error;
        NotReady why;
    } reasons[] = {
        {ETIMEDOUT, NotReady::timedOut}, {EALREADY, NotReady::stillWaiting}, {ESTALE, NotReady::gone},
        {ENOENT, NotReady::gone},        {ENOTCONN, NotReady::noAnswer},     {EIO, NotReady::noAnswer},
        {0, NotReady::noAnswer},
    };
    for (const auto& reason : reasons) {
        // Made anew each time, so nothing of the previous reason stays behind. With error 0 the
        // drive answers and its size fits, so there is no particular reason to give and the result
        // is noAnswer.
        model->drives[3] = remoteDrive("host:/dead");
        model->drives[3].allocationError = reason.error;
        EXPECT_EQ(services->whyNotReady(driveD), reason.why) << reason.error;
    }
    EXPECT_EQ(services->whyNotReady(driveE), NotReady::noAnswer);
    // Answered, but with more bytes than 64 bits hold.
    model->drives[3].allocationError = 0;
    // 2^16 * 2^63 = 2^79 bytes. The model reports no error, so tooLarge has to come from the
    // figures themselves.
    model->drives[3].allocation = linuxos::HostAllocation{65536, std::uint64_t{1} << 63, 0, 512};
    EXPECT_EQ(services->whyNotReady(driveD), NotReady::tooLarge);
}

// The details are the system's own names; a remote drive's volume is never asked.
TEST_F(Int21Test, DriveDetailsAreTheSystemsNames)
{
    model->drives[2] = localDrive("ext4", "ROOT", 0x1A2B3C4D);
    // The control characters come back unchanged below, so a caller that prints details gets them
    // raw. The label is also longer than 11 bytes, which shows that it is not cut to the DOS size.
    model->drives[2].drive.systemMountPoint = "/m\x1b[2Jnt";
    model->drives[2].volume.systemLabel = "ROOT\x07 OF ALL VOLUMES";
    model->drives[3] = remoteDrive("nas:/export", "fuse.sshfs");
    // The remote drive does have a label and a serial in the model, so their absence from the
    // details shows that they were left out on purpose.
    model->drives[3].volume = linuxos::HostVolume{"SHARE", 7, "SHARE"};
    model->drives[4] = localDrive("vfat");
    model->drives[4].volume = linuxos::HostVolume{};

    // One object serves the calls in turn, so the missing label and serial of D: also show that
    // the values from C: were cleared.
    DriveDetails details;
    ASSERT_TRUE(services->driveDetails('C', details));
    EXPECT_EQ(details.mountPoint, "/m\x1b[2Jnt");
    EXPECT_EQ(details.type, "ext4");
    EXPECT_EQ(details.source, "/dev/sda1");
    EXPECT_EQ(details.label, "ROOT\x07 OF ALL VOLUMES");
    EXPECT_EQ(details.serial, 0x1A2B3C4Du);
    ASSERT_TRUE(services->driveDetails('D', details));
    EXPECT_EQ(details.type, "fuse.sshfs");
    EXPECT_EQ(details.source, "nas:/export");
    EXPECT_FALSE(details.label);
    EXPECT_FALSE(details.serial);
    // A local drive whose volume has neither label nor serial still succeeds, with both left
    // empty; false is the answer for a letter without a drive.
    ASSERT_TRUE(services->driveDetails('E', details));
    EXPECT_FALSE(details.label);
    EXPECT_FALSE(details.serial);
    EXPECT_FALSE(services->driveDetails('F', details));
}

} // namespace
} // namespace kestra::testing
