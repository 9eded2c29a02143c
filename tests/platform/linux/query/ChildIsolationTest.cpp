/*
 * Runs isolateChild against a descriptor table kept in memory, so that closing and moving
 * descriptors cannot touch those of the test program. FakeCalls is handed over as a type and keeps
 * its state in static members; the test sets that state before each call and compares the whole
 * table afterwards. The rows vary whether close_range exists and what the file limit says, and the
 * result must be the same for all. Two further tests look at the real program: that it is bound at
 * start, and that RawCalls answers as SystemCalls does.
 */
#include "platform/linux/query/ChildIsolation.h"

#include "platform/linux/query/RawCalls.h"
#include "platform/linux/sys/SystemCalls.h"

#include <gtest/gtest.h>

#include <link.h>

#include <map>
#include <string>

namespace kestra::linuxos {
namespace {

// A descriptor table: descriptor to the name of the file it is open on.
struct FakeCalls {
    // Static because isolateChild gets FakeCalls as a type and no object. The values outlast a
    // test, so each run must set them again before the call.
    static inline std::map<int, std::string> table;
    static inline bool hasCloseRange = true;
    static inline ErrorOr<struct rlimit> limit = rlimit{64, 4096};

    // Follows the kernel's rule that a new descriptor gets the lowest free number: with 3 taken
    // and 4 free, a search from 3 gives 4.
    static int lowestFreeFrom(int lowest)
    {
        while (table.contains(lowest)) {
            ++lowest;
        }
        return lowest;
    }
    static ErrorOr<int> open(const char* path, int /*flags*/)
    {
        // The path becomes the name in the table, which is how "/dev/null" gets into the expected
        // results.
        int fd = lowestFreeFrom(0);
        table[fd] = path;
        return fd;
    }
    static ErrorOr<Done> close(int fd)
    {
        // Erasing a number that is not there removes 0 entries and answers EBADF, as closing an
        // unopened descriptor does. Both branches are spelled out as ErrorOr because Done and
        // Error share no type the conditional could take.
        return table.erase(fd) != 0 ? ErrorOr<Done>(Done{}) : ErrorOr<Done>(Error{"close", EBADF});
    }
    static ErrorOr<int> duplicate(int fd, int lowest)
    {
        if (!table.contains(fd)) {
            return Error{"fcntl", EBADF};
        }
        int copy = lowestFreeFrom(lowest);
        table[copy] = table[fd];
        return copy;
    }
    static ErrorOr<Done> dup2(int fd, int target)
    {
        // Whatever stood at target is replaced, as dup2 closes it without a word. An fd that is
        // not open makes at() throw, which fails the test instead of returning an error.
        table[target] = table.at(fd);
        return Done{};
    }
    static ErrorOr<Done> closeRange(unsigned first, unsigned /*last*/)
    {
        if (!hasCloseRange) {
            return Error{"close_range", ENOSYS};
        }
        // The upper end is ignored: everything from first on is closed, so a first of 6 would take
        // 7, 9, 40 and 1000 together.
        std::erase_if(table, [first](const auto& entry) { return entry.first >= static_cast<int>(first); });
        return Done{};
    }
    static ErrorOr<struct rlimit> fileLimit() { return limit; }
};

struct IsolationCase {
    const char* name;
    bool hasCloseRange;
    ErrorOr<struct rlimit> limit;
};

class ChildIsolationTest : public ::testing::TestWithParam<IsolationCase> {};

// The program's output, a socket and a descriptor near the limit must all be closed, or a
// stuck child keeps them open after the program has ended.
TEST_P(ChildIsolationTest, KeepsOnlyTheAnswerPipeTheClaimAndItsFolder)
{
    // The numbers are chosen to collide. The answer pipe must move from 7 to 3, where the socket
    // stands, and the claim from 9 to 4, while the folder is already at 5 and must survive the
    // moves.
    const std::map<int, std::string> program{{0, "tty"},    {1, "output"},   {2, "tty"},
                                             {3, "socket"}, {5, "folder"},   {7, "answer pipe"},
                                             {9, "claim"},  {40, "library"}, {1000, "near the limit"}};
    FakeCalls::hasCloseRange = GetParam().hasCloseRange;
    FakeCalls::limit = GetParam().limit;

    FakeCalls::table = program;
    const KeptDescriptors kept = isolateChild<FakeCalls>(7, 9, 5);
    EXPECT_EQ(kept.answer, 3);
    EXPECT_EQ(kept.claim, 4);
    EXPECT_EQ(kept.folder, 5);
    const std::map<int, std::string> expected{{0, "/dev/null"},   {1, "/dev/null"}, {2, "/dev/null"},
                                              {3, "answer pipe"}, {4, "claim"},     {5, "folder"}};
    // Comparing the whole map finds a descriptor left open as well as one closed by mistake, and
    // the names show that each number leads to the right file.
    EXPECT_EQ(FakeCalls::table, expected);

    // Without a claim the folder is not kept either.
    FakeCalls::table = program;
    // The folder is still passed as 5, but with -1 for the claim it must be closed and reported as
    // -1.
    const KeptDescriptors alone = isolateChild<FakeCalls>(7, -1, 5);
    EXPECT_EQ(alone.claim, -1);
    EXPECT_EQ(alone.folder, -1);
    const std::map<int, std::string> answerOnly{
        {0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}, {3, "answer pipe"}};
    EXPECT_EQ(FakeCalls::table, answerOnly);
}

// A limit of 1001 allows descriptors up to 1000, so closing one by one must reach the very last.
// With close_range the limit is 64, and 1000 must go all the same. In the last two rows the limit
// gives no usable bound, yet the expected table does not change.
INSTANTIATE_TEST_SUITE_P(Kernels, ChildIsolationTest,
                         ::testing::Values(IsolationCase{"CloseRange", true, rlimit{64, 4096}},
                                           IsolationCase{"NoCloseRangeUpToTheLimit", false, rlimit{1001, 4096}},
                                           IsolationCase{"NoCloseRangeUnlimited", false,
                                                         rlimit{RLIM_INFINITY, RLIM_INFINITY}},
                                           IsolationCase{"NoCloseRangeNorLimit", false, Error{"prlimit64", EPERM}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A query's child may call into the C library while it shares the program's memory: the
// lazy binder, which works on the calling thread's state, must never run then.
TEST(ChildIsolationTest, ProgramsAreBoundAtStart)
{
    // _DYNAMIC is the dynamic section of the program this test is linked into, a list ended by
    // DT_NULL. Binding at start may be recorded in either of two flag words, so one of them is
    // enough.
    bool now = false;
    for (const ElfW(Dyn)* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
        now = now || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_BIND_NOW) != 0)
            || (entry->d_tag == DT_FLAGS_1 && (entry->d_un.d_val & DF_1_NOW) != 0);
    }
    EXPECT_TRUE(now);
}

#if KESTRA_RAW_CALLS
// The child's calls go to the kernel without the C library: they must answer as its wrappers do.
TEST(RawCallsTest, AnswerAsTheCLibrarysWrappers)
{
    // The kernel returns a failure as a negative number, which the C library turns into errno;
    // both ways must end in the same code.
    auto missing = RawCalls::openAt(AT_FDCWD, "/nonexistent/kestra", O_RDONLY);
    auto missingToo = SystemCalls::openAt(AT_FDCWD, "/nonexistent/kestra", O_RDONLY);
    ASSERT_TRUE(missing.isError());
    EXPECT_EQ(missing.error().code, missingToo.error().code);

    auto root = RawCalls::openAt(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY);
    ASSERT_FALSE(root.isError());
    // O_CLOEXEC was not among the flags passed, so openAt has to add it itself.
    EXPECT_NE(fcntl(root.value(), F_GETFD) & FD_CLOEXEC, 0);
    auto space = RawCalls::fstatfs(root.value());
    auto spaceToo = SystemCalls::fstatfs(root.value());
    ASSERT_FALSE(space.isError());
    // The type of a file system stays the same between two calls, while its free space may not.
    EXPECT_EQ(space.value().f_type, spaceToo.value().f_type);
    auto status = RawCalls::statx(root.value(), "", AT_EMPTY_PATH, STATX_MNT_ID);
    auto statusToo = SystemCalls::statx(root.value(), "", AT_EMPTY_PATH, STATX_MNT_ID);
    ASSERT_FALSE(status.isError());
    EXPECT_EQ(status.value().stx_ino, statusToo.value().stx_ino);
    EXPECT_EQ(RawCalls::fileLimit().value().rlim_cur, SystemCalls::fileLimit().value().rlim_cur);
    EXPECT_FALSE(RawCalls::close(root.value()).isError());
    // Asking for the closed number again shows that close reached the kernel. Nothing may be
    // opened between the two lines, or the number could be in use again.
    EXPECT_EQ(RawCalls::fstat(root.value()).error().code, EBADF);
}
#endif

} // namespace
} // namespace kestra::linuxos
