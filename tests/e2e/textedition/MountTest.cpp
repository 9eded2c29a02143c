#include "RunProgram.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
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

// A small ext4 image, loop-mounted in a mount namespace of this test's own, with 5 MB in use.
class MountedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The label carries an escape sequence: it must reach no terminal as one.
        if (const std::string why = volume.mount(ext4Volume("KE\033[7mT"), std::uint64_t{48} << 20); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::ofstream filled(volume.mountPoint() + "/filled", std::ios::binary);
        filled << std::string(5000000, '\0');
        filled.close();
        ASSERT_TRUE(filled) << "cannot fill the volume";
        sync();
    }

    LoopVolume volume;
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
    ASSERT_EQ(statvfs(volume.mountPoint().c_str(), &figures), 0);
    const std::uint64_t capacity = static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize;
    const std::uint64_t available = static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
    // Columns 5 to 17 and 20 to 32 of the shown line.
    EXPECT_EQ(figureOf(driveLine.substr(5, 13)), capacity / divisor) << driveLine;
    EXPECT_EQ(figureOf(driveLine.substr(20, 13)), available / divisor) << driveLine;
}

} // namespace
} // namespace kestra::testing
