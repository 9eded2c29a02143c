#include "RunProgram.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace kestra::testing {
namespace {

std::uint64_t figureOf(const std::string& field)
{
    std::uint64_t value = 0;
    for (char c : field) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return value;
}

// A small ext4 image, loop-mounted in a mount namespace of this test's own.
class MountedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root for a private mount namespace";
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no private mount namespace here";
        }
        char pattern[] = "/tmp/kestra-mount-XXXXXX";
        directory = mkdtemp(pattern);
        mountPoint = directory + "/drive";
        const std::string image = directory + "/image";
        // The label carries an escape sequence: it must reach no terminal as one.
        const std::string make = "mkdir " + mountPoint + " && truncate -s 48M " + image
                                 + " && mkfs.ext4 -q -F -L \"$(printf 'KE\\033[7mT')\" " + image
                                 + " && mount -o loop " + image + " " + mountPoint
                                 + " && head -c 5000000 /dev/zero > " + mountPoint + "/filled && sync";
        if (std::system((make + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "cannot make and loop-mount an ext4 image here";
        }
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted) {
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        if (!directory.empty()) {
            std::system(("rm -rf " + directory).c_str());
        }
    }

    std::string directory;
    std::string mountPoint;
    bool mounted = false;
};

TEST_F(MountedImage, ShowsTheFiguresStatvfsGives)
{
    const ProgramRun run = runWithoutTerminal(KESTDOS_PROGRAM, {"/T"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);

    std::uint64_t divisor = 1;
    if (run.output.find("Figures in thousands of bytes") != std::string::npos) {
        divisor = 1000;
    } else if (run.output.find("Figures in millions of bytes") != std::string::npos) {
        divisor = 1000000;
    }
    std::stringstream lines(run.output);
    std::string line;
    std::string driveLine;
    while (std::getline(lines, line)) {
        if (line.find("KE?[7mT") != std::string::npos) {
            driveLine = line;
        }
    }
    ASSERT_FALSE(driveLine.empty()) << run.output;

    struct statvfs figures{};
    ASSERT_EQ(statvfs(mountPoint.c_str(), &figures), 0);
    const std::uint64_t capacity = static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize;
    const std::uint64_t available = static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
    // Columns 5 to 17 and 20 to 32 of the shown line.
    EXPECT_EQ(figureOf(driveLine.substr(5, 13)), capacity / divisor) << driveLine;
    EXPECT_EQ(figureOf(driveLine.substr(20, 13)), available / divisor) << driveLine;
}

} // namespace
} // namespace kestra::testing
