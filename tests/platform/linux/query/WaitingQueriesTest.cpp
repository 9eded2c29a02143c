// The claims of queries against a mount table of shares that are not there: each query's child
// answers at once that its mount point is missing, unless another run's claim holds it back.
#include "platform/linux/query/WaitingQueries.h"
#include "platform/linux/DriveModel.h"
#include "platform/linux/query/BoundedQuery.h"
#include "tests/support/ErrorCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kestra::linuxos {
namespace {

using namespace std::chrono_literals;
using testing::errorCode;

class WaitingQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A runtime folder of the test's own, where the system keeps them: on a tmpfs.
        char pattern[] = "/dev/shm/kestra-claims-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            GTEST_SKIP() << "no /dev/shm";
        }
        runtime_ = pattern;
        struct statfs space {};
        if (statfs(runtime_.c_str(), &space) != 0 || space.f_type != TMPFS_MAGIC) {
            GTEST_SKIP() << "/dev/shm is not a tmpfs";
        }
        ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1), 0);
        table_ = runtime_ + "/mountinfo";
        std::ofstream(table_) << "21 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
                              << "61 21 0:61 / /nonexistent/kestra/a rw - fuse.sshfs host:/a rw\n"
                              << "62 21 0:62 / /nonexistent/kestra/b rw - fuse.sshfs host:/b rw\n"
                              << "63 21 0:63 / /nonexistent/kestra/c rw - fuse.sshfs host:/c rw\n";
    }

    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        if (!runtime_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtime_, ignored);
        }
    }

    // The drive index of the share mounted at target.
    static unsigned indexOf(const DriveModel& model, const std::string& target)
    {
        for (unsigned index = 2; index <= 25; ++index) {
            if (model.drive(index) != nullptr && model.drive(index)->mountPoint == target) {
                return index;
            }
        }
        return 0;
    }

    std::string runtime_;
    std::string table_;
};

// Another run holds all three shares' claims, as queries being asked now. Each drive waits for
// its claim, and all of them to the survey's one deadline: about one bound in all, where a
// bound of each drive's own would make three. The claim let go of during the wait is taken, and
// that share is asked after all.
TEST_F(WaitingQueriesTest, EveryQueryOfASurveyHasTheSurveysDeadline)
{
    const WaitingQueries otherRun;
    ASSERT_NE(otherRun.folder(), -1) << "no place for claims";
    std::array<Claim, 3> held;
    for (int share = 0; share < 3; ++share) {
        ASSERT_EQ(otherRun.claim(61 + share, makedev(0, 61 + share), {}, held[share]), WaitingQueries::Found::claimed);
    }
    std::thread letGo([&] {
        std::this_thread::sleep_for(300ms);
        held[1] = Claim();
    });

    const auto start = std::chrono::steady_clock::now();
    auto model = makeLinuxDriveModel(table_);
    model->refresh();
    int results[3] = {};
    for (int share = 0; share < 3; ++share) {
        const unsigned index = indexOf(*model, std::string("/nonexistent/kestra/") + static_cast<char>('a' + share));
        ASSERT_NE(index, 0u);
        results[share] = errorCode(model->allocation(index));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    letGo.join();

    EXPECT_EQ(results[0], ETIMEDOUT);
    EXPECT_EQ(results[1], ENOENT) << "the share whose claim was let go of was not asked";
    EXPECT_EQ(results[2], ETIMEDOUT);
    EXPECT_GE(took, queryBound - 100ms);
    EXPECT_LT(took, 2 * queryBound);
}

// A claim lives as long as its query: dropped, it leaves no entry behind, and the next run takes
// the mount's claim at once.
TEST_F(WaitingQueriesTest, ClaimLeavesNoEntryWhenDropped)
{
    const WaitingQueries queries;
    ASSERT_NE(queries.folder(), -1);
    const std::string folder = runtime_ + "/kestra";
    {
        Claim claim;
        ASSERT_EQ(queries.claim(61, makedev(0, 61), {}, claim), WaitingQueries::Found::claimed);
        EXPECT_FALSE(std::filesystem::is_empty(folder));
        Claim second;
        EXPECT_EQ(queries.claim(61, makedev(0, 61), {}, second), WaitingQueries::Found::asked);
        EXPECT_FALSE(second.held());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    Claim again;
    EXPECT_EQ(queries.claim(61, makedev(0, 61), {}, again), WaitingQueries::Found::claimed);
}

} // namespace
} // namespace kestra::linuxos
