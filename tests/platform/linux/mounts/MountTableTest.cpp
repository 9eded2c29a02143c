/*
 * Tests the mountinfo reader at three levels: single lines through parseMountLine, a whole text
 * through parseMountInfo, and files through the two forms of readMountInfo, one returning a table
 * and the other calling back for each record. A generated table of 3,000 lines tests reading
 * across blocks, and a list of sources tests which files are refused and with what error.
 * Hand-written lines, the saved fixtures and this machine's own table also pass through
 * expectAsLibmount, which holds our reading of a line against libmount's. Tests that write files
 * each work in a new folder under /tmp and remove it afterwards.
 */
#include "platform/linux/mounts/MountTable.h"

#include "tests/platform/linux/mounts/LibmountOracle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kestra::linuxos {
namespace {

// 3,000 lines, far more than libmount is given at once, one of them longer than a block.
std::string bigTable()
{
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        std::string options = i == 1500 ? "rw,size=" + std::string(20000, '9') : "rw";
        text += std::to_string(100 + i) + " 1 0:" + std::to_string(i) + " / /mnt/t" + std::to_string(i)
            + " rw - tmpfs none " + options + "\n";
    }
    return text;
}

// The size is asserted first because the loop indexes without a check: a shorter table leaves the
// helper there instead of being read past its end.
void expectEveryLine(const MountTable& table)
{
    ASSERT_EQ(table.size(), 3000u);
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(table[i].id, 100 + i);
        EXPECT_EQ(table[i].target, "/mnt/t" + std::to_string(i));
    }
}

TEST(MountTable, TextIsParsedWholeAcrossBlocks)
{
    expectEveryLine(parseMountInfo(bigTable()));
}

TEST(MountTable, FileIsReadWholeAcrossBlocks)
{
    // mkdtemp writes the chosen name over the six X's, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kestra-mountinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/mountinfo";
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before readMountInfo opens it.
    std::ofstream(file, std::ios::binary) << bigTable();
    auto table = readMountInfo(file.c_str());
    // The folder goes before the result is asserted, since a failed ASSERT would return from the
    // test and leave it behind.
    std::filesystem::remove_all(pattern);
    ASSERT_FALSE(table.isError());
    expectEveryLine(table.value());
}

// Handed over one by one, the records of a file are those of its table: a line left out
// leaves nothing of itself in the record read over.
void expectHandedOverAsTable(const std::string& file)
{
    // The file is read twice, once into a table and once through the callback, so it must not
    // change in between. Each record handed over is copied into the vector, because the reader may
    // write the next line into the same record.
    auto table = readMountInfo(file.c_str());
    ASSERT_FALSE(table.isError());
    std::vector<MountRecord> handed;
    auto read = readMountInfo(file.c_str(), [&](const MountRecord& record) { handed.push_back(record); });
    ASSERT_FALSE(read.isError());
    ASSERT_EQ(handed.size(), table.value().size());
    for (std::size_t i = 0; i < handed.size(); ++i) {
        EXPECT_TRUE(oracle::sameMount(handed[i], table.value()[i])) << i;
    }
}

TEST(MountTable, FileIsHandedOverAsItsTable)
{
    char pattern[] = "/tmp/kestra-mountinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/mountinfo";
    std::ofstream(file, std::ios::binary) << bigTable();
    expectHandedOverAsTable(file);
    // Texts shorter and longer than the last one's, escapes, a line left out between, an empty source.
    std::ofstream(file, std::ios::binary) << "30 1 8:2 /sub /mnt/data-disk rw shared:1 - ext4 /dev/sda2 rw,x\n"
                                             "31 30 0:5 / /a rw - tmpfs tmpfs rw\n"
                                             "32 30 0:6 / /mnt/My\\040Disk rw - fuse.sshfs\n"
                                             "33 30 0:7 / /b\\134 ro - fuse.x  rw,user_id=0\n";
    // Opening the file again cut it to these four lines. The third ends after its type, so both
    // ways must give records 30, 31 and 33. Record 33 has nothing between the two blanks after its
    // type: its source must come out empty and not as the "tmpfs" left from record 31, and its
    // target /b\134 must come out as /b and one backslash.
    expectHandedOverAsTable(file);
    // A failed ASSERT inside expectHandedOverAsTable returns from that helper only, so the folder
    // is still removed here.
    std::filesystem::remove_all(pattern);
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KESTRA_FIXTURES) + "/mountinfo")) {
        SCOPED_TRACE(entry.path().filename().string());
        expectHandedOverAsTable(entry.path().string());
    }
}

TEST(MountTable, FileHandedOverMissingNamesTheCall)
{
    auto read = readMountInfo("/nonexistent/mountinfo", [](const MountRecord&) {});
    ASSERT_TRUE(read.isError());
    EXPECT_STREQ(read.error().call, "open");
    EXPECT_EQ(read.error().code, ENOENT);
}

// One row of the table of sources: what to put at the path, how readMountInfo is told to regard
// it, and the errno it must answer with. make is a plain function pointer, so the lambdas given
// for it can capture nothing.
struct SourceCase {
    const char* name;
    TableSource source;
    int error; // 0: read
    // Makes what stands at path.
    bool (*make)(const std::string& path);
};

// GoogleTest finds this overload by the argument's namespace and prints a failing row by its name;
// without it the row would be shown as raw bytes.
void PrintTo(const SourceCase& c, std::ostream* stream)
{
    *stream << c.name;
}

// ftruncate sets the length without writing data, so a file of 64 MiB takes next to no disk space
// and reads as zero bytes. In the return, fclose stands before made, so the stream is closed even
// when ftruncate failed.
bool sparseFile(const std::string& path, off_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    const bool made = file != nullptr && ftruncate(fileno(file), size) == 0;
    return file != nullptr && std::fclose(file) == 0 && made;
}

// Holds one well-formed record. When ProcCopyElsewhere expects no records, that is then due to the
// refusal and not to a file with nothing to read.
bool tableFile(const std::string& path)
{
    std::ofstream(path) << "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    return true;
}

class TableSources : public ::testing::TestWithParam<SourceCase> {};

// A FIFO without a writer would hold a blocking open for ever; what is read is bounded.
TEST_P(TableSources, ReadOnlyWhatCanStandForATable)
{
    const SourceCase& c = GetParam();
    char pattern[] = "/tmp/kestra-mountinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/mountinfo";
    ASSERT_TRUE(c.make(path));
    int records = 0;
    auto read = readMountInfo(
        path.c_str(), [&](const MountRecord&) { ++records; }, c.source);
    // Removed before the checks, whose ASSERT may return early. For a row that is read, the number
    // of records is not looked at; for a refused row it must be 0, so the refusal has to come
    // before the first record is handed over.
    std::filesystem::remove_all(pattern);
    if (c.error == 0) {
        EXPECT_FALSE(read.isError()) << read.error().call << ": " << read.error().code;
    } else {
        ASSERT_TRUE(read.isError());
        EXPECT_EQ(read.error().code, c.error);
        EXPECT_EQ(records, 0);
    }
}

// 64 times 2^20 is 67,108,864 bytes. A file of exactly that size is still read, and one byte more
// gives EFBIG.
constexpr off_t tableLimit = off_t{64} << 20;

// The same FIFO is refused with EINVAL as a saved file and with EMEDIUMTYPE as proc, and a good
// table outside proc is refused as proc too, so the answer depends on the source asked for as well
// as on the file. The row names become parts of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, TableSources,
    ::testing::Values(SourceCase{"SavedFile", TableSource::saved, 0, tableFile},
                      SourceCase{"SavedFolder", TableSource::saved, EISDIR,
                                 [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }},
                      SourceCase{"SavedFifo", TableSource::saved, EINVAL,
                                 [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
                      SourceCase{"ProcFifo", TableSource::proc, EMEDIUMTYPE,
                                 [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
                      SourceCase{"ProcCopyElsewhere", TableSource::proc, EMEDIUMTYPE, tableFile},
                      SourceCase{"AtTheLimit", TableSource::saved, 0,
                                 [](const std::string& path) { return sparseFile(path, tableLimit); }},
                      SourceCase{"BeyondTheLimit", TableSource::saved, EFBIG,
                                 [](const std::string& path) { return sparseFile(path, tableLimit + 1); }}),
    [](const ::testing::TestParamInfo<SourceCase>& row) { return std::string(row.param.name); });

// The counterpart of ProcCopyElsewhere: the real file in proc must pass the check that refuses a
// copy. A running process has at least its root mounted, so some record must come.
TEST(MountTable, TheMachinesOwnIsReadFromProc)
{
    int records = 0;
    auto read = readMountInfo(
        "/proc/self/mountinfo", [&](const MountRecord&) { ++records; }, TableSource::proc);
    ASSERT_FALSE(read.isError());
    EXPECT_GT(records, 0);
}

TEST(MountTable, LastLineWithoutNewlineCounts)
{
    MountTable table = parseMountInfo("21 1 8:2 / / rw - ext4 /dev/sda2 rw");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].source, "/dev/sda2");
}

TEST(MountTable, MissingFileNamesTheCall)
{
    auto table = readMountInfo("/nonexistent/mountinfo");
    ASSERT_TRUE(table.isError());
    EXPECT_STREQ(table.error().call, "open");
    EXPECT_EQ(table.error().code, ENOENT);
}

// Every line our reader reads, libmount reads alike, field by field; and what libmount reads
// of a line we leave out, written as the kernel writes it, we read alike.
void expectAsLibmount(std::string_view line)
{
    // Three outcomes are possible. If we read the line, libmount must read it too and agree. If
    // only libmount reads it, its reading is written out in the kernel's form and must then parse
    // to the same mount, unless kernelCouldWrite rules it out, as it does for a negative id. If
    // neither reads it, nothing is checked, so a caller that needs the line to be read must see to
    // that itself.
    std::optional<MountRecord> ours = parseMountLine(line);
    std::optional<oracle::LibmountMount> theirs = oracle::libmountLine(line);
    if (ours) {
        ASSERT_TRUE(theirs) << line;
        EXPECT_TRUE(oracle::sameMount(*ours, theirs->record)) << line;
    } else if (theirs && oracle::kernelCouldWrite(*theirs)) {
        std::string canonical = oracle::kernelLine(*theirs);
        std::optional<MountRecord> again = parseMountLine(canonical);
        ASSERT_TRUE(again) << line << "\n as the kernel writes it: " << canonical;
        EXPECT_TRUE(oracle::sameMount(*again, theirs->record)) << canonical;
    }
}

struct LineCase {
    const char* name;
    std::string line;
    std::optional<MountRecord> expected; // nothing: not a line of the kernel's
};

class MountLine : public testing::TestWithParam<LineCase> {};

TEST_P(MountLine, EveryFieldAsTheKernelMeantIt)
{
    const LineCase& c = GetParam();
    std::optional<MountRecord> record = parseMountLine(c.line);
    // Once both are known to agree on whether there is a record, a record here means that expected
    // holds one, so the dereference below is sound.
    ASSERT_EQ(record.has_value(), c.expected.has_value());
    if (record) {
        const MountRecord& e = *c.expected;
        EXPECT_EQ(record->id, e.id);
        EXPECT_EQ(record->parentId, e.parentId);
        EXPECT_EQ(record->devno, e.devno);
        EXPECT_EQ(record->root, e.root);
        EXPECT_EQ(record->target, e.target);
        EXPECT_EQ(record->options, e.options);
        EXPECT_EQ(record->fsType, e.fsType);
        EXPECT_EQ(record->source, e.source);
        EXPECT_EQ(record->superOptions, e.superOptions);
    }
    expectAsLibmount(c.line);
}

// The arguments do not follow the order of the line: the super options come before the mount
// options, because both have defaults and the latter are changed least. Plain thus passes
// "rw,errors=continue" and then "rw,noatime". The parent id is fixed at 1, so each expected line
// must have 1 as its second field.
MountRecord mount(int id, dev_t devno, std::string root, std::string target, std::string type, std::string source,
                  std::string superOptions = "rw", std::string options = "rw")
{
    return MountRecord{id,
                       1,
                       devno,
                       std::move(root),
                       std::move(target),
                       std::move(options),
                       std::move(type),
                       std::move(source),
                       std::move(superOptions)};
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MountLine,
    testing::Values(
        LineCase{"Plain", "36 1 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/sda3 rw,errors=continue",
                 mount(36, makedev(98, 0), "/mnt1", "/mnt2", "ext3", "/dev/sda3", "rw,errors=continue", "rw,noatime")},
        LineCase{"SeveralOptionalFields", "40 1 0:5 / /a rw shared:2 master:1 propagate_from:3 unbindable - tmpfs t rw",
                 mount(40, makedev(0, 5), "/", "/a", "tmpfs", "t")},
        LineCase{"Escapes",
                 R"(41 1 8:1 /sub\134dir /mnt/My\040Disk\011\012 rw - fuse.a\040b //h/My\040Share ro,x=\134)",
                 mount(41, makedev(8, 1), "/sub\\dir", "/mnt/My Disk\t\n", "fuse.a b", "//h/My Share", "ro,x=\\")},
        LineCase{"BackslashWithoutThreeOctalDigits", R"(42 1 8:1 / /a\08\1\ rw - ext4 \ rw)",
                 mount(42, makedev(8, 1), "/", R"(/a\08\1\)", "ext4", "\\")},
        LineCase{"HighBytesAsWritten", R"(43 1 8:1 / /caf\303\251/é rw - ext4 /dev/sda1 rw)",
                 mount(43, makedev(8, 1), "/", "/caf\xc3\xa9/\xc3\xa9", "ext4", "/dev/sda1")},
        LineCase{"EmptySource", "44 1 0:50 / /e rw - fuse.x  rw,user_id=0",
                 mount(44, makedev(0, 50), "/", "/e", "fuse.x", "", "rw,user_id=0")},
        LineCase{"DeletedMountPoint", R"(45 1 8:1 / /gone\040(deleted) rw - ext4 /dev/sda1 rw)",
                 mount(45, makedev(8, 1), "/", "/gone (deleted)", "ext4", "/dev/sda1")},
        LineCase{"LargeDeviceNumbers", "46 1 4095:1048575 / /b rw - ext4 /dev/x rw",
                 mount(46, makedev(4095, 1048575), "/", "/b", "ext4", "/dev/x")},
        LineCase{"CarriageReturnAtTheEnd", "47 1 8:1 / /c rw - ext4 /dev/sda1 rw\r",
                 mount(47, makedev(8, 1), "/", "/c", "ext4", "/dev/sda1")},
        LineCase{"CarriageReturnInAName", "48 1 8:1 / /c\rd rw - ext4 /dev/sda1 rw",
                 mount(48, makedev(8, 1), "/", "/c\rd", "ext4", "/dev/sda1")},
        LineCase{"NoSeparator", "49 1 8:1 / /d rw ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"NoSuperOptions", "50 1 8:1 / /d rw - ext4 /dev/sda1", std::nullopt},
        LineCase{"TrailingWord", "51 1 8:1 / /d rw - ext4 /dev/sda1 rw more", std::nullopt},
        LineCase{"SignedId", "-52 1 8:1 / /d rw - ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"IdBeyondInt", "2147483648 1 8:1 / /d rw - ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"DeviceNumberWithTail", "53 1 8:1x / /d rw - ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"RawTab", "54 1 8:1 / /d\tx rw - ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"Nul", std::string("55 1 8:1 / /d\0x rw - ext4 /dev/sda1 rw", 38), std::nullopt},
        LineCase{"EscapedNul", R"(56 1 8:1 / /d\000x rw - ext4 /dev/sda1 rw)", std::nullopt},
        LineCase{"EscapeBeyondAByte", R"(57 1 8:1 / /d\400 rw - ext4 /dev/sda1 rw)", std::nullopt},
        LineCase{"DoubleSpace", "58 1 8:1 /  /d rw - ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"Comment", "# 59 1 8:1 / /d rw - ext4 /dev/sda1 rw", std::nullopt},
        LineCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<LineCase>& line) { return std::string(line.param.name); });

TEST(MountTable, EveryFixtureReadAsLibmountReadsIt)
{
    std::size_t lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KESTRA_FIXTURES) + "/mountinfo")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        // getline takes the newline off and libmountLine puts one back, so both readers see the
        // same line. The count goes up in the loop header and guards the test: with an empty
        // fixture folder no line would be compared, and it would otherwise pass.
        for (std::string line; std::getline(file, line); ++lines) {
            expectAsLibmount(line);
        }
    }
    EXPECT_GT(lines, 100u);
}

TEST(MountTable, ThisMachineReadAsLibmountReadsIt)
{
    auto table = readMountInfo("/proc/self/mountinfo");
    ASSERT_FALSE(table.isError());
    std::ifstream file("/proc/self/mountinfo", std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line); ++lines) {
        expectAsLibmount(line);
    }
    // expectAsLibmount accepts a line that neither reader takes; the equal count demands that ours
    // leaves out none of the kernel's lines.
    EXPECT_EQ(table.value().size(), lines);
}

} // namespace
} // namespace kestra::linuxos
