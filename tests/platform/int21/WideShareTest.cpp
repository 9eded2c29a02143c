// Shares of the tests' own FUSE file system with the largest counts a file system can report,
// through the real drive model, both call layers, the probes, the totals and the text report.
// Needs root for its private mount namespace.
#include "platform/cp/LinuxControlProgram.h"
#include "platform/int21/Int21Services.h"

#include "app/StoredTables.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"
#include "dos/TextReport.h"
#include "survey/Totals.h"
#include "survey/WindowedSurvey.h"
#include "tests/support/ByteCounts.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

namespace kestra {
namespace {

constexpr std::uint64_t half = std::uint64_t{1} << 63;
constexpr std::uint64_t quarter = std::uint64_t{1} << 62;
constexpr std::uint64_t largest = ~std::uint64_t{0};

struct Share {
    const char* name; // its source is host:/name
    std::uint64_t blockSize;
    std::uint64_t blocks;
    std::uint64_t available;
    // The drive line's two fields; none: the drive is not ready and has no line.
    const char* capacityField;
    const char* freeField;
};

struct ShareCase {
    const char* name;
    std::vector<Share> shares;
    char unitOption; // as /K or /M leave it
    const char* unitName;
    const char* remoteTotal; // the remote totals line's two fields
    const char* remoteFree;
    const char* grandTotal; // the grand total line's: the root's 1 MiB too
    const char* grandFree;
    bool exact; // the footer claims exact figures
};

void PrintTo(const ShareCase& given, std::ostream* out)
{
    *out << given.name;
}

// Columns from..to (inclusive) of a shown line.
std::string columns(const std::string& line, std::size_t from, std::size_t to)
{
    return line.size() > to ? line.substr(from, to - from + 1) : std::string();
}

class WideShares : public ::testing::TestWithParam<ShareCase>, protected testing::PrivateMounts {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(enterWithFolder("/tmp/kestra-wide-XXXXXX"));
        if (IsSkipped()) {
            return;
        }
        // The programs run chrooted into a tmpfs of their own, where no drive of the machine
        // takes part: only the shares have letters.
        root_ = dir_ + "/root";
        std::filesystem::create_directories(root_);
        ASSERT_EQ(mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=1m"), 0);
        mounts_.push_back(root_);
        std::filesystem::create_directories(root_ + "/proc");
        ASSERT_EQ(mount("proc", (root_ + "/proc").c_str(), "proc", 0, nullptr), 0);
        mounts_.push_back(root_ + "/proc");
        for (const Share& share : GetParam().shares) {
            const std::string target = root_ + "/" + share.name;
            std::filesystem::create_directories(target);
            startShare(share, target);
        }
    }

    void TearDown() override { release(); }

    // What survey writes, run chrooted in a child process as one run of a program.
    template <typename Survey>
    std::string inRoot(Survey survey)
    {
        return testing::answerOfChild(
                   [&] { return chroot(root_.c_str()) == 0 && chdir("/") == 0 ? survey() : std::string("no chroot"); })
            .text;
    }

    void startShare(const Share& share, const std::string& target)
    {
        serveFuse(KESTRA_FUSE_SHARE,
                  std::to_string(share.blockSize) + "," + std::to_string(share.blocks) + ","
                      + std::to_string(share.available),
                  dir_ + "/calls-" + share.name, // outside the root, which stays empty
                  target, std::string("fsname=host:/") + share.name + ",subtype=sshfs");
    }

    // kestdos /T on the shares, as start-up runs it: the plain report's lines.
    std::vector<std::string> textReport()
    {
        const char unitOption = GetParam().unitOption;
        std::istringstream text(inRoot([unitOption] {
            Int21Services services(linuxos::makeLinuxDriveModel());
            auto table = std::make_unique<MessageTable>(textEditionStoredTable);
            DosSurvey survey(*table);
            survey.unitOption = unitOption;
            const ByteMath math;
            surveyDrives(survey, services);
            computeTotals(math, survey);
            char* buffer = nullptr;
            std::size_t size = 0;
            std::FILE* output = open_memstream(&buffer, &size);
            fillReport(survey, math, nullptr, output);
            std::fclose(output);
            std::string report(buffer, size);
            std::free(buffer);
            return report;
        }));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string root_;
};

std::string lineWith(const std::vector<std::string>& lines, const std::string& text)
{
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return found == lines.end() ? std::string() : *found;
}

TEST_P(WideShares, TextReportShowsExactFiguresInTheirColumns)
{
    const ShareCase& given = GetParam();
    const std::vector<std::string> lines = textReport();
    std::string report;
    for (const std::string& line : lines) {
        report += line + "\n";
    }
    EXPECT_NE(lineWith(lines, std::string("Figures in ") + given.unitName), "") << report;

    for (const Share& share : given.shares) {
        SCOPED_TRACE(share.name);
        const std::string line = lineWith(lines, std::string("host:/") + share.name);
        if (share.capacityField == nullptr) {
            EXPECT_EQ(line, "") << report;
            continue;
        }
        ASSERT_NE(line, "") << report;
        EXPECT_EQ(columns(line, 3, 4), ": ") << line;
        EXPECT_EQ(columns(line, 5, 17), share.capacityField) << line;
        EXPECT_EQ(columns(line, 18, 19), "  ") << line;
        EXPECT_EQ(columns(line, 20, 32), share.freeField) << line;
        EXPECT_EQ(columns(line, 33, 45), "  NETWORK   h") << line;
    }
    const std::string remote = lineWith(lines, "total of the remote drives");
    EXPECT_EQ(columns(remote, 5, 17), given.remoteTotal) << report;
    EXPECT_EQ(columns(remote, 20, 32), given.remoteFree) << report;
    const std::string grand = lineWith(lines, "grand total");
    EXPECT_EQ(columns(grand, 5, 17), given.grandTotal) << report;
    EXPECT_EQ(columns(grand, 20, 32), given.grandFree) << report;
    // Every drive line, the root's too, keeps its fields in their columns.
    for (const std::string& line : lines) {
        if (columns(line, 0, 1) == "  " && columns(line, 3, 4) == ": ") {
            EXPECT_EQ(columns(line, 18, 19) + columns(line, 33, 34), "    ") << line;
            EXPECT_NE(columns(line, 17, 17), " ") << line;
            EXPECT_NE(columns(line, 32, 32), " ") << line;
        }
    }
    EXPECT_EQ(!lineWith(lines, "exact to the byte").empty(), given.exact) << report;
    EXPECT_NE(lineWith(lines, "and CD drives are in no total"), "") << report;
}

// The windowed edition's probe reads the same byte counts from its own call layer.
TEST_P(WideShares, WindowedTotalsHoldTheSameBytes)
{
    // Each valid remote drive as "name capacity free", then "remote total capped".
    std::istringstream text(inRoot([] {
        auto table = std::make_unique<MessageTable>(windowedStoredTable);
        WindowedSurvey survey(*table);
        LinuxControlProgram system(linuxos::makeLinuxDriveModel());
        const ByteMath math;
        survey.surveyDrives(system);
        computeTotals(math, survey);
        std::ostringstream drives;
        for (const DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
            if (record->valid != 0 && record->attachType == 'R') {
                drives << record->labelLine << ' ' << testing::toNative(record->totalBytes) << ' '
                       << testing::toNative(record->freeBytes) << '\n';
            }
        }
        drives << "remote " << testing::toNative(survey.remoteTotal) << ' ' << int{survey.totalsCapped} << '\n';
        return drives.str();
    }));
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> byName;
    for (std::string name; text >> name;) {
        text >> byName[name].first >> byName[name].second;
    }
    std::uint64_t sum = 0;
    bool passes = false;
    for (const Share& share : GetParam().shares) {
        SCOPED_TRACE(share.name);
        const auto found = byName.find(std::string("host:/") + share.name);
        ASSERT_EQ(found != byName.end(), share.capacityField != nullptr);
        if (found == byName.end()) {
            continue;
        }
        const std::uint64_t capacity = share.blockSize * share.blocks;
        const std::uint64_t free = share.blockSize * std::min(share.available, share.blocks);
        EXPECT_EQ(found->second.first, capacity);
        EXPECT_EQ(found->second.second, free);
        passes = passes || capacity > largest - sum;
        sum = passes ? largest : sum + capacity;
    }
    EXPECT_EQ(byName["remote"].first, sum);
    EXPECT_EQ(byName["remote"].second, passes ? 1u : 0u);
    // Only the shares that are ready, and the remote total.
    const auto notReady = std::ranges::count(GetParam().shares, nullptr, &Share::capacityField);
    EXPECT_EQ(byName.size(), GetParam().shares.size() - static_cast<std::size_t>(notReady) + 1);
}

const ShareCase shareCases[] = {
    {"Bytes",
     {{"nine", 1, 9000000000ULL, 1234567890, "9,000,000,000", "1,234,567,890"},
      {"odd", 4097, 333, 111, "    1,364,301", "      454,767"}},
     0,
     "bytes",
     "9,001,364,301",
     "1,235,022,657",
     "9,002,412,877",
     "1,236,071,233",
     true},
    {"ThousandsUnderK",
     {{"nine", 1, 9000000000ULL, 1234567890, "    9,000,000", "    1,234,567"},
      {"odd", 4097, 333, 111, "        1,364", "          454"}},
     'K',
     "thousands of bytes",
     "    9,001,364",
     "    1,235,022",
     "    9,002,412",
     "    1,236,071",
     true},
    {"Thousands", // with the root, the largest grand total still in thousands
     {{"wide", 1, 9999998951423ULL, 999, "9,999,998,951", "            0"}},
     0,
     "thousands of bytes",
     "9,999,998,951",
     "             ",
     "9,999,999,999",
     "        1,049",
     true},
    {"Millions",
     {{"wide", 1, 9999999998951423ULL, 5000000, "9,999,999,998", "            5"}},
     0,
     "millions of bytes",
     "9,999,999,998",
     "            5",
     "9,999,999,999",
     "            6",
     true},
    {"ThousandsOfMillions", // 2^63 one-byte blocks with 2^62 free, and a remote total above each drive
     {{"tenpeta", 1, 10000000000000000ULL, 10000000000000000ULL, "   10,000,000", "   10,000,000"},
      {"half", 1, half, quarter, "9,223,372,036", "4,611,686,018"}},
     0,
     "thousands of millions of bytes",
     "9,233,372,036",
     "4,621,686,018",
     "9,233,372,036",
     "4,621,686,018",
     true},
    {"MillionsOfMillions", // 2^64 - 1 blocks; 2^63 blocks of 64 KiB pass 2^64 - 1 bytes
     {{"largest", 1, largest, 7, "   18,446,744", "            0"},
      {"beyond", 65536, half, half, nullptr, nullptr},
      {"small", 4096, 25600, 12000, "            0", "            0"}},
     0,
     "millions of millions of bytes",
     "   18,446,744",
     "             ",
     "   18,446,744",
     "             ",
     false},
    {"TwoHalvesPassTheLargest",
     {{"half", 1, half, quarter, "    9,223,372", "    4,611,686"},
      {"other", 1, half, quarter, "    9,223,372", "    4,611,686"}},
     'M',
     "millions of millions of bytes",
     "   18,446,744",
     "    9,223,372",
     "   18,446,744",
     "    9,223,372",
     false},
};

INSTANTIATE_TEST_SUITE_P(Counts, WideShares, ::testing::ValuesIn(shareCases),
                         [](const ::testing::TestParamInfo<ShareCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace kestra
