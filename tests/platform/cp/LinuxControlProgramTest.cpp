/*
 * Checks the OS/2-style calls of LinuxControlProgram against a scripted drive model instead of the
 * machine's own mounts. A test puts drives and error numbers into the model's map, makes a call,
 * and compares the return code and the reply bytes. The map counts drives from 0 for A:, as
 * DosDevIOCtl does, while DosQueryFSInfo counts from 1, so C: is key 2, unit 2 and disk number 3.
 * Buffers are often prefilled with a marker byte, which shows a write past the given length or on
 * a failed call. One test runs a WindowedSurvey over the same calls and checks the records it
 * builds.
 */
#include "platform/cp/LinuxControlProgram.h"

#include "survey/WindowedSurvey.h"
#include "tests/support/EmptyTable.h"
#include "tests/support/FakeDriveModel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestra {
namespace {

using testing::FakeDriveModel;
using testing::FakeHostDrive;
using testing::localDrive;
using testing::remoteDrive;

// Starts each test with a local C: and a remote N:. The constructor body runs after the members
// are initialised, so these entries already go into a model that system owns, and a test may
// change the map at a later point in the same way.
class ControlProgramCalls : public ::testing::Test {
protected:
    ControlProgramCalls()
    {
        script[2] = localDrive("ext4");
        script[13] = remoteDrive("nas:/export");
    }

    // The calls own the model; the test keeps scripting it through these names.
    std::unique_ptr<FakeDriveModel> owned = std::make_unique<FakeDriveModel>();
    // The references are bound to fields of the model, and moving the unique_ptr into system
    // leaves the model itself in place. The declaration order matters: owned is null after the
    // move, so script and refreshes have to be bound before system is built.
    std::map<unsigned, FakeHostDrive>& script = owned->drives;
    const int& refreshes = owned->refreshes;
    LinuxControlProgram system{std::move(owned)};
};

// The start of a survey reads the mount table; the call about error pop-ups reads nothing.
TEST_F(ControlProgramCalls, EverySurveyReadsTheMountTableOnce)
{
    system.startSurvey();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(system.DosError(FERR_DISABLEHARDERR | FERR_DISABLEEXCEPTION), NO_ERROR);
    EXPECT_EQ(refreshes, 1);
    // A second survey reads the table again instead of keeping the first one.
    system.startSurvey();
    EXPECT_EQ(refreshes, 2);
}

// Holds copies of the reply's parts, so the checks need not know the packed layout of the buffer.
struct AttachReply {
    USHORT iType;
    std::string name;
    std::string fsdName;
    std::string data;
};

// Takes the packed reply apart by its length counts. The strings follow the 8-byte header, each
// with a NUL that its count leaves out, hence the 9 and the 10. For C: with ext4, the name starts
// at 8, the type at 9 + 2 = 11 and the data at 10 + 2 + 4 = 16. The reply must be complete, since
// the counts are followed without a look at the buffer's size.
AttachReply readAttachReply(const std::vector<UCHAR>& buffer)
{
    FSQBUFFER2 header{};
    // Just the fixed part is copied, because the places of the later strings depend on the counts.
    // Copying also asks no particular alignment of the byte buffer.
    std::memcpy(&header, buffer.data(), fsqNameOffset);
    const auto* bytes = reinterpret_cast<const char*>(buffer.data());
    return AttachReply{header.iType, std::string(bytes + fsqNameOffset, header.cbName),
                       std::string(bytes + 9 + header.cbName, header.cbFSDName),
                       std::string(bytes + 10 + header.cbName + header.cbFSDName, header.cbFSAData)};
}

TEST_F(ControlProgramCalls, AttachReplyLayout)
{
    struct Case {
        const char* device;
        AttachReply expected;
    };
    // The lower-case n: has to find the drive and come back as N:. A local drive has empty attach
    // data, and a remote one gives its source there.
    const Case cases[] = {
        {"C:", {FSAT_LOCALDRV, "C:", "ext4", ""}},
        {"n:", {FSAT_REMOTEDRV, "N:", "nfs4", "nas:/export"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.device);
        std::vector<UCHAR> buffer(1024);
        // Goes in as the capacity of the buffer and comes back as the size of the reply.
        ULONG length = 1024;
        ASSERT_EQ(system.DosQueryFSAttach(each.device, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer.data()),
                                          &length),
                  NO_ERROR);
        const AttachReply reply = readAttachReply(buffer);
        EXPECT_EQ(reply.iType, each.expected.iType);
        EXPECT_EQ(reply.name, each.expected.name);
        EXPECT_EQ(reply.fsdName, each.expected.fsdName);
        EXPECT_EQ(reply.data, each.expected.data);
        // Header, three strings and three NULs: 8 + 2 + 4 + 0 + 3 = 17 bytes for C:, and 8 + 2 + 4
        // + 11 + 3 = 28 for N:. The byte at size - 1 is the NUL of the data, which is there even
        // when the data is empty.
        const std::size_t size = 8 + reply.name.size() + reply.fsdName.size() + reply.data.size() + 3;
        EXPECT_EQ(length, size);
        EXPECT_EQ(buffer[size - 1], 0);
        EXPECT_EQ(buffer[9 + reply.name.size() - 1], 0) << "szName ends with its NUL";
    }
}

TEST_F(ControlProgramCalls, AttachFailures)
{
    // D: gets an entry that is attached nowhere, while E: has no entry; both have to be refused
    // alike.
    script[3] = FakeHostDrive{};
    struct Case {
        const char* device;
        ULONG level;
        APIRET result;
    };
    // A device is one letter and a colon, so a bare letter, a trailing backslash, an empty string
    // and a digit are refused as invalid drives. The last case names a good drive, so there the
    // level is what fails.
    const Case cases[] = {
        {"A:", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"B:", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"D:", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"E:", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"C", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"C:\\", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"1:", FSAIL_QUERYNAME, ERROR_INVALID_DRIVE},
        {"C:", 2, ERROR_INVALID_LEVEL},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.device);
        std::vector<UCHAR> buffer(1024);
        ULONG length = 1024;
        EXPECT_EQ(
            system.DosQueryFSAttach(each.device, 0, each.level, reinterpret_cast<PFSQBUFFER2>(buffer.data()), &length),
            each.result);
        // A refused drive or level leaves the caller's length alone, whereas success replaces it
        // with the reply's size.
        EXPECT_EQ(length, 1024u);
    }
}

TEST_F(ControlProgramCalls, AttachReplyStopsAtTheBufferLength)
{
    // The remote reply takes 8 + 3 + 5 + 12 = 28 bytes.
    for (ULONG given : {ULONG{0}, ULONG{12}, ULONG{27}, ULONG{28}}) {
        SCOPED_TRACE(given);
        // The vector is longer than the length the call is told, so a write beyond that length
        // lands on a marker byte inside the vector.
        std::vector<UCHAR> buffer(64, 0xAA);
        ULONG length = given;
        const APIRET result = system.DosQueryFSAttach("N:", 0, FSAIL_QUERYNAME,
                                                      reinterpret_cast<PFSQBUFFER2>(buffer.data()), &length);
        EXPECT_EQ(result, given < 28 ? ERROR_BUFFER_OVERFLOW : NO_ERROR);
        for (std::size_t at = given; at < buffer.size(); ++at) {
            ASSERT_EQ(buffer[at], 0xAA) << "byte " << at;
        }
        // A reply that is cut still has its header once that fits, so a caller can read the attach
        // type in spite of ERROR_BUFFER_OVERFLOW.
        if (given >= fsqNameOffset) {
            EXPECT_EQ(buffer[0], FSAT_REMOTEDRV);
        }
    }
}

TEST_F(ControlProgramCalls, VolumeReply)
{
    script[2].volume = linuxos::HostVolume{"OS2", 0x1A2B3C4D, "OS2"};
    script[4] = localDrive("xfs");
    script[4].volume = linuxos::HostVolume{"ABCDEFGHIJKLMN", 7, "ABCDEFGHIJKLMN"};

    struct Case {
        ULONG disknum;
        const char* label;
        ULONG serial;
    };
    // Disk number 3 asks script[2] and 5 asks script[4]. The label of 14 bytes comes back cut to
    // 11, and cch counts the cut label without its NUL.
    for (const Case& each : {Case{3, "OS2", 0x1A2B3C4D}, Case{5, "ABCDEFGHIJK", 7}}) {
        SCOPED_TRACE(each.label);
        FSINFO info;
        // With no zero bytes beforehand, the string comparison below depends on the call writing
        // the closing NUL.
        std::memset(&info, 0xAA, sizeof info);
        ASSERT_EQ(system.DosQueryFSInfo(each.disknum, FSIL_VOLSER, &info, 20), NO_ERROR);
        EXPECT_EQ(info.ulVSN, each.serial);
        EXPECT_EQ(info.vol.cch, std::strlen(each.label));
        EXPECT_STREQ(info.vol.szVolLabel, each.label);
    }
}

TEST_F(ControlProgramCalls, InformationFailures)
{
    script[3] = FakeHostDrive{};
    script[4] = localDrive("ext4");
    // The same drive fails its two questions with different errors, and both have to come out as
    // ERROR_NOT_READY.
    script[4].volumeError = EIO;
    script[4].allocationError = ETIMEDOUT;
    script[5] = remoteDrive("//srv/share", "cifs");
    script[5].allocationError = EACCES;
    struct Case {
        ULONG disknum;
        ULONG level;
        ULONG size;
        APIRET result;
    };
    // Disk number 0 is not taken as a current drive, 1 and 2 are A: and B:, and 27 is past Z:.
    // Number 4 is the entry attached nowhere, and 7 has no entry. On C:, level 3 is refused, and
    // 16 and 18 bytes are too few for the volume and allocation replies.
    const Case cases[] = {
        {0, FSIL_ALLOC, 20, ERROR_INVALID_DRIVE},
        {1, FSIL_ALLOC, 20, ERROR_INVALID_DRIVE},
        {2, FSIL_VOLSER, 20, ERROR_INVALID_DRIVE},
        {27, FSIL_ALLOC, 20, ERROR_INVALID_DRIVE},
        {4, FSIL_ALLOC, 20, ERROR_INVALID_DRIVE},
        {7, FSIL_VOLSER, 20, ERROR_INVALID_DRIVE},
        {3, 3, 20, ERROR_INVALID_LEVEL},
        {3, FSIL_VOLSER, 16, ERROR_BUFFER_OVERFLOW},
        {3, FSIL_ALLOC, 18, ERROR_BUFFER_OVERFLOW},
        {5, FSIL_VOLSER, 20, ERROR_NOT_READY},
        {5, FSIL_ALLOC, 20, ERROR_NOT_READY},
        {6, FSIL_ALLOC, 20, ERROR_ACCESS_DENIED},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << "drive " << each.disknum << " level " << each.level);
        unsigned char reply[20];
        std::memset(reply, 0xAA, sizeof reply);
        EXPECT_EQ(system.DosQueryFSInfo(each.disknum, each.level, reply, each.size), each.result);
        EXPECT_EQ(reply[0], 0xAA) << "a failed query writes nothing";
    }
}

// The reply's fields are narrower than the model's 64-bit counts, so sectors and units may be
// regrouped. The total has to stay exact to the byte, while the free count may lose a remainder.
TEST_F(ControlProgramCalls, AllocationReply)
{
    struct Case {
        const char* what;
        linuxos::HostAllocation allocation;
        FSALLOCATE expected;
    };
    // A unit is divided into sectors: 4096 / 512 = 8. The sector size must fit 16 bits, so 65536
    // becomes 2 sectors of 32768. The unit count must fit 32 bits: 2^33 units halved are 2^32,
    // still one too many, so four are joined, which gives 32 sectors, 2^31 units and 3 / 4 = 0
    // free. A unit that is no multiple of its sector becomes one sector of its own size, such as
    // 1000 bytes. A free count above the total is lowered to the total.
    const Case cases[] = {
        {"4K units of 512-byte sectors", {4096, 1000, 250, 512}, {0, 8, 1000, 250, 512}},
        {"2048-byte sectors", {2048, 300'000, 0, 2048}, {0, 1, 300'000, 0, 2048}},
        {"sector of 64K", {65536, 10, 5, 65536}, {0, 2, 10, 5, 32768}},
        {"sector of 128K", {524288, 10, 5, 131072}, {0, 16, 10, 5, 32768}},
        {"more units than 32 bits hold", {4096, std::uint64_t{1} << 33, 3, 512}, {0, 32, 0x80000000u, 0, 512}},
        {"more units than 32 bits hold, both exact",
         {4096, std::uint64_t{1} << 33, 1 << 20, 512},
         {0, 32, 0x80000000u, 1 << 18, 512}},
        {"units of a thousand bytes", {1000, 12'345, 12, 512}, {0, 1, 12'345, 12, 1000}},
        {"units of three bytes", {3, 1'000'001, 999, 512}, {0, 1, 1'000'001, 999, 3}},
        {"more available than total", {4096, 1000, 1001, 512}, {0, 8, 1000, 1000, 512}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Reaches the model inside system through the reference, so a case takes effect without
        // another startSurvey.
        script[2].allocation = each.allocation;
        FSALLOCATE reply{};
        ASSERT_EQ(system.DosQueryFSInfo(3, FSIL_ALLOC, &reply, 20), NO_ERROR);
        EXPECT_EQ(reply.idFileSystem, each.expected.idFileSystem);
        EXPECT_EQ(reply.cSectorUnit, each.expected.cSectorUnit);
        EXPECT_EQ(reply.cUnit, each.expected.cUnit);
        EXPECT_EQ(reply.cUnitAvail, each.expected.cUnitAvail);
        EXPECT_EQ(reply.cbSector, each.expected.cbSector);
        // Widened first, since the byte total needs 64 bits: 2^33 units of 4096 bytes are 2^45
        // bytes.
        const std::uint64_t unitBytes = std::uint64_t{reply.cSectorUnit} * reply.cbSector;
        EXPECT_EQ(reply.cUnit * unitBytes, each.allocation.totalUnits * each.allocation.unitBytes);
    }
}

// With room for them, the answer gives the file system's byte counts after the FSALLOCATE;
// a drive beyond 2^64 - 1 bytes is not ready.
TEST_F(ControlProgramCalls, AllocationReplyWithByteCounts)
{
    struct Case {
        const char* what;
        linuxos::HostAllocation allocation;
        APIRET result;
        std::uint64_t total;
        std::uint64_t available;
    };
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    // The limit is on bytes, not on blocks. 2^48 blocks of 2^16 bytes are exactly 2^64, which
    // would wrap to 0 in 64 bits; one block fewer gives 2^64 - 65536, written here as ~0 - 65535.
    const Case cases[] = {
        {"4K units", {4096, 1000, 250, 512}, NO_ERROR, 4096000, 1024000},
        {"2^63 one-byte blocks, 2^62 free", {1, half, half / 2, 512}, NO_ERROR, half, half / 2},
        {"2^64 - 1 one-byte blocks", {1, ~std::uint64_t{0}, 0, 512}, NO_ERROR, ~std::uint64_t{0}, 0},
        {"more available than total", {4096, 1000, 1001, 512}, NO_ERROR, 4096000, 4096000},
        {"2^63 blocks of 64 KiB", {65536, half, 1, 512}, ERROR_NOT_READY, 0, 0},
        {"2^48 blocks of 64 KiB: 2^64 bytes", {65536, std::uint64_t{1} << 48, 0, 512}, ERROR_NOT_READY, 0, 0},
        {"one block below 2^64 bytes",
         {65536, (std::uint64_t{1} << 48) - 1, 0, 512},
         NO_ERROR,
         ~std::uint64_t{0} - 65535,
         0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        script[2].allocation = each.allocation;
        FSALLOCATEBYTES reply{};
        ASSERT_EQ(system.DosQueryFSInfo(3, FSIL_ALLOC, &reply, sizeof reply), each.result);
        if (each.result != NO_ERROR) {
            continue;
        }
        // A 1 here tells the caller that the byte counts were filled in. They come as 32-bit
        // halves, so 2^63 is 0x80000000 high and 0 low.
        EXPECT_EQ(reply.fBytes, 1u);
        EXPECT_EQ((std::uint64_t{reply.cbTotalHigh} << 32) | reply.cbTotalLow, each.total);
        EXPECT_EQ((std::uint64_t{reply.cbAvailHigh} << 32) | reply.cbAvailLow, each.available);
        EXPECT_NE(reply.alloc.cbSector, 0u);

        // The Part's 20 bytes alone: nothing is written past them.
        unsigned char bare[sizeof(FSALLOCATEBYTES)];
        std::memset(bare, 0xAA, sizeof bare);
        // The size passed in selects the short form, although the array has room for the long one.
        ASSERT_EQ(system.DosQueryFSInfo(3, FSIL_ALLOC, bare, sizeof(FSALLOCATE)), NO_ERROR);
        EXPECT_EQ(bare[sizeof(FSALLOCATE)], 0xAA);
    }
}

// The answer byte is the reverse of the model's flag: 0 means removable and 1 means fixed.
TEST_F(ControlProgramCalls, RemovableRequest)
{
    script[4] = localDrive("vfat");
    script[4].removable = true;
    script[5] = localDrive("ext4");
    script[5].removableError = ENOTTY;
    struct Case {
        const char* what;
        HFILE handle;
        ULONG category;
        ULONG function;
        UCHAR unit;
        ULONG paramLengthMax;
        APIRET result;
        BYTE answer;
    };
    // Units count from 0, so 2 is C: and 26 is past Z:. The handle 0xFFFFFFFF means that no file
    // is open and the packet names the drive; the opened handle 3 is refused. When the model
    // cannot tell, the caller gets ERROR_NOT_SUPPORTED and no guess. An expected answer of 0xEE is
    // the marker set below, so a failure must not touch the answer byte.
    const Case cases[] = {
        {"fixed", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 2, 2, NO_ERROR, 1},
        {"removable", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 4, 2, NO_ERROR, 0},
        {"model cannot tell", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 5, 2, ERROR_NOT_SUPPORTED, 0xEE},
        {"no drive", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 6, 2, ERROR_INVALID_DRIVE, 0xEE},
        {"A:", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 0, 2, ERROR_INVALID_DRIVE, 0xEE},
        {"past Z:", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 26, 2, ERROR_INVALID_DRIVE, 0xEE},
        {"other category", 0xFFFFFFFF, 9, DSK_BLOCKREMOVABLE, 2, 2, ERROR_INVALID_CATEGORY, 0xEE},
        {"other function", 0xFFFFFFFF, IOCTL_DISK, 0x21, 2, 2, ERROR_INVALID_FUNCTION, 0xEE},
        {"opened handle", 3, IOCTL_DISK, DSK_BLOCKREMOVABLE, 2, 2, ERROR_INVALID_HANDLE, 0xEE},
        {"short parameter packet", 0xFFFFFFFF, IOCTL_DISK, DSK_BLOCKREMOVABLE, 2, 1, ERROR_INVALID_PARAMETER, 0xEE},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The unit is the second byte, so a packet of one byte cannot name a drive.
        UCHAR params[2] = {0, each.unit};
        ULONG paramLength = 2;
        BYTE answer = 0xEE;
        ULONG dataLength = 1;
        EXPECT_EQ(system.DosDevIOCtl(each.handle, each.category, each.function, params, each.paramLengthMax,
                                     &paramLength, &answer, 1, &dataLength),
                  each.result);
        EXPECT_EQ(answer, each.answer);
        EXPECT_EQ(dataLength, 1u);
    }
}

TEST(ModelErrors, NamedLikeTheSystemsCodes)
{
    EXPECT_EQ(errorFromModel(0), NO_ERROR);
    EXPECT_EQ(errorFromModel(ETIMEDOUT), ERROR_NOT_READY);
    EXPECT_EQ(errorFromModel(EALREADY), ERROR_NOT_READY);
    EXPECT_EQ(errorFromModel(ENOMEDIUM), ERROR_NOT_READY);
    EXPECT_EQ(errorFromModel(EPERM), ERROR_ACCESS_DENIED);
    // Fits the allocation query, where a drive with more bytes than 64 bits can count is not
    // ready.
    EXPECT_EQ(errorFromModel(EOVERFLOW), ERROR_NOT_READY);
    EXPECT_EQ(errorFromModel(EINVAL), ERROR_GEN_FAILURE);
}

TEST_F(ControlProgramCalls, TheProbeReadsWhatTheCallsAnswer)
{
    script[2].volume = linuxos::HostVolume{"ROOT", 0xCAFE0001, "ROOT"};
    script[4] = localDrive("iso9660");
    script[4].removable = true;
    script[4].allocation = linuxos::HostAllocation{2048, 300'000, 0, 2048};

    auto table = testing::makeEmptyTable();
    std::strcpy(table->entry(46), "CDFS");
    WindowedSurvey survey(*table);
    survey.surveyDrives(system);
    EXPECT_EQ(refreshes, 1);

    std::vector<const DriveRecord*> records;
    for (const DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
        records.push_back(each);
    }
    // Each letter from C: to Z: has a record, with or without a drive, so the index is the letter
    // less 'C': E: is 2 and N: is 11.
    ASSERT_EQ(records.size(), 24u);
    const DriveRecord& c = *records[0];
    EXPECT_EQ(c.attachType, 'L');
    EXPECT_STREQ(c.fsName, "ext4");
    // The label is padded to a fixed column, and the serial follows as two groups of four hex
    // digits. A remote drive shows its source here instead.
    EXPECT_STREQ(c.labelLine, "ROOT         Ser.# CAFE:0001");
    EXPECT_EQ(c.valid, 1u);
    EXPECT_EQ(c.removable, 0);
    EXPECT_EQ(c.unitsTotal, 1000u);
    EXPECT_EQ(c.exactKnown, 1u);
    // 1000 units of 4096 bytes, 250 of them free.
    EXPECT_EQ(c.exactTotal.low, 4096000u);
    EXPECT_EQ(c.exactFree.low, 1024000u);
    const DriveRecord& e = *records[2];
    EXPECT_EQ(e.isCD, 1u);
    // In the record 1 means removable, the reverse of the answer byte that DosDevIOCtl gives.
    EXPECT_EQ(e.removable, 1);
    const DriveRecord& n = *records[11];
    EXPECT_EQ(n.letter, 'N');
    EXPECT_EQ(n.attachType, 'R');
    EXPECT_STREQ(n.fsName, "nfs4");
    EXPECT_STREQ(n.labelLine, "nas:/export");
    EXPECT_EQ(n.valid, 1u);
    const DriveRecord& d = *records[1];
    EXPECT_EQ(d.attachType, ' ');
    EXPECT_EQ(d.valid, 0u);
}

TEST_F(ControlProgramCalls, MountPointOfALetterForTheReportList)
{
    EXPECT_EQ(system.mountPoint('C'), "/mnt");
    EXPECT_EQ(system.mountPoint('N'), "/net");
    // Letters without a drive and characters that are no letters give an empty string. The message
    // prints the number because a NUL would not show.
    for (char noDrive : {'D', 'A', 'Z', '?', '\0'}) {
        EXPECT_EQ(system.mountPoint(noDrive), "") << static_cast<int>(noDrive);
    }
}

} // namespace
} // namespace kestra
