#pragma once

#include "FakeDrives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kestra::testing {

// Drives as the probe leaves them; figures in units of 8 sectors of 512 bytes unless said.
inline const FakeDrive rootDrive{'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 8, 512, 1'000'000, 250'000};
inline const FakeDrive homeDrive{'D', 'L', "XFS", "HOME        Ser.# 0000:0042", 8, 512, 500'000, 400'000};
inline const FakeDrive stickDrive{'E', 'L', "VFAT", "STICK       Ser.# 9C1E:77F0", 8, 512, 300'000, 290'000, 1};
inline const FakeDrive discDrive{'E', 'L', "CDFS", "DISC2026    Ser.# 0000:0000", 1, 2048, 300'000, 0, 1, 1};
inline const FakeDrive mediaDrive{'F', 'R', "NETWORK", "//nas/media", 8, 512, 2'000'000, 1'500'000};
inline const FakeDrive backupDrive{'G', 'R', "NETWORK", "backup@vault:/srv/backup", 8, 512, 800'000, 100'000};
inline const FakeDrive bigRoot{'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 8, 512, 120'000'000, 30'000'000};

struct GoldenCase {
    const char* name;
    std::vector<FakeDrive> drives;
    FakeOptions options;
};

inline const GoldenCase goldenCases[] = {
    {"single_list", {rootDrive, homeDrive}, {}},
    {"separate_lists", {bigRoot, homeDrive, stickDrive, mediaDrive, backupDrive}, {}},
    {"include_all_cd", {rootDrive, discDrive, mediaDrive}, {0, 'A', 'S'}},
    // 3 333 333 333 units of 3 bytes: 9 999 999 999 bytes, the largest grand total in bytes.
    {"unit_bytes", {{'C', 'L', "EXT4", "ROOTFS      Ser.# 1A2B:3C4D", 3, 1, 3'333'333'333u, 999}}, {}},
    {"unit_thousands",
     {rootDrive, homeDrive, {'H', 'L', "TMPFS", "            Ser.# 0000:0000", 1, 1, 999, 999}},
     {'K'}},
    // 4 000 000 000 units of 4 KB: 16 384 000 000 000 bytes, past what thousands show.
    {"unit_millions",
     {{'C', 'L', "BTRFS", "POOL        Ser.# 5E5E:0001", 8, 512, 4'000'000'000u, 1'000'000'000u},
      {'D', 'L', "EXT4", "HOME        Ser.# 0000:0042", 8, 512, 1'000'000, 250'000}},
     {}},
    {"both_marks",
     {{'C', 'L', "EXT4", "SMALL       Ser.# 0001:0001", 8, 512, 100'000, 50'000},
      {'D', 'L', "EXT4", "LARGE       Ser.# 0002:0002", 8, 512, 900'000, 800'000},
      mediaDrive},
     {}},
    {"long_line", {rootDrive, {'F', 'R', "NETWORK", "//fileserver.example.org/engineering/ar", 8, 512, 1'000, 10}}, {}},
    {"no_valid_drive", {}, {}},
    // G: answers no allocation units: listed with the remote drives, in no total.
    {"remote_not_counted", {rootDrive, mediaDrive, {'G', 'R', "NETWORK", "//printer/spool", 0, 0, 0, 0}}, {}},
};

inline void PrintTo(const GoldenCase& golden, std::ostream* stream)
{
    *stream << golden.name;
}

// Compares text with the reviewed file at path. KESTRA_UPDATE_GOLDEN=1 writes the text there as
// it comes out, to be reviewed before committing; such a run compares nothing, so it skips
// rather than pass.
inline void expectGolden(const std::string& path, const std::string& text)
{
    if (std::getenv("KESTRA_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << text;
        GTEST_SKIP() << "updated " << path;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(text, expected.str());
}

} // namespace kestra::testing
