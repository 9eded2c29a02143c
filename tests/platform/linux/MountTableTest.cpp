/*
 * Checks that mountinfo text becomes a table with one entry per line, in order, whether it comes
 * from a string or from a file. One generated table is fed through both entry points and judged by
 * one helper, and two small cases cover an unended last line and a file that cannot be opened.
 */
#include "platform/linux/MountTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestra::host {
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

void expectEveryLine(const MountTable& table)
{
    // A wrong size ends the helper here, before the loop could index past the end of the table.
    ASSERT_EQ(table.size(), 3000u);
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(table[i].id, 100 + i);
        EXPECT_EQ(table[i].target, "/mnt/t" + std::to_string(i));
    }
}

TEST(MountTable, TextIsParsedWholeAcrossBlocks) { expectEveryLine(parseMountInfo(bigTable())); }

TEST(MountTable, FileIsReadWholeAcrossBlocks)
{
    char pattern[] = "/tmp/kestra-mountinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/mountinfo";
    std::ofstream(file, std::ios::binary) << bigTable();
    auto table = readMountInfo(file.c_str());
    // mkdtemp has written the real name into pattern; the directory goes before the assertion
    // below can leave the test early.
    std::filesystem::remove_all(pattern);
    ASSERT_FALSE(table.isError());
    expectEveryLine(table.value());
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

} // namespace
} // namespace kestra::host
