// Where the claims of waiting queries live: two runs at once, an ordinary user's run, places
// another user made first.
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kestra::linuxos::mounttests {
namespace {

// Two programs started 50 ms apart on a share that answers in 300 ms: the second finds the
// first's query being asked, waits for it to end, then asks the share itself. Both show it.
TEST_F(MountNamespaceTest, TwoRunsAtOnceOnASlowShareBothShowIt)
{
    std::string queries;
    ASSERT_NO_FATAL_FAILURE(useRuntimeFolder(queries));
    const std::string target = makeDir("slow");
    startFuse("4096,1000,500,300", target, "fsname=host:/slow,subtype=sshfs");
    const std::string command = KESTDOS_PROGRAM " /T";
    std::FILE* first = popen(command.c_str(), "r");
    ASSERT_NE(first, nullptr);
    std::this_thread::sleep_for(50ms);
    std::FILE* second = popen(command.c_str(), "r");
    ASSERT_NE(second, nullptr);
    for (std::FILE* run : {first, second}) {
        const std::string report = readToEnd(dup(fileno(run)));
        pclose(run);
        EXPECT_NE(report.find("host:/slow"), std::string::npos) << report;
    }
    EXPECT_EQ(readFileText("statfs-calls"), "2\n");
    EXPECT_TRUE(claimEntries(queries).empty());
}

// Five runs in a row with a share that never answers: the first waits the bound, the others
// find its query still waiting and take an ordinary run's time; one query is left waiting.
TEST_F(MountNamespaceTest, OrdinaryUserWaitsForADeadShareOnce)
{
    ASSERT_NO_FATAL_FAILURE(usePrivateClaimPlaces());
    const std::string target = makeDir("dead");
    startFuse("stuck", target, "fsname=host:/dead,subtype=sshfs,allow_other");
    std::vector<long> times;
    for (int runs = 0; runs < 5; ++runs) {
        const auto start = std::chrono::steady_clock::now();
        static_cast<void>(reportAsOrdinaryUser(dir_));
        times.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
    }
    EXPECT_GE(times[0], 1900);
    for (std::size_t later = 1; later < times.size(); ++later) {
        EXPECT_LT(times[later], 1000) << "run " << later;
    }
    EXPECT_EQ(readFileText("statfs-calls"), "1\n");
    // Without a runtime folder the claim lives in memory all the same: in /dev/shm.
    EXPECT_EQ(claimEntries("/dev/shm/kestra-65534").size(), 1u);
    stopServersAndAwaitTheirQueries("/dev/shm/kestra-65534");
    for (int tries = 0; tries < 500 && !claimEntries("/dev/shm/kestra-65534").empty(); ++tries) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(claimEntries("/dev/shm/kestra-65534").empty());
}

// A machine whose drives all answer at once asks nothing that could wait: no place for claims is
// looked for. The survey runs as an ordinary user in a chroot to one local volume, whose label and
// UUID the kernel tells, or else udev's record, as on an installed system; the machine's own
// drives (an overlay root, a kernel without the ioctls) would be asked by a child.
TEST_F(MountNamespaceTest, OnlyLocalDrivesMakeNoPlaceForClaims)
{
    const std::string root = makeDir("local");
    const std::string image = path("local.img");
    const char* uuid = "1a2b3c4d-0000-4000-8000-000000000003";
    ASSERT_EQ(run("truncate -s 32M " + image + " && mkfs.ext4 -q -F -L LOCAL -U " + uuid + " " + image), 0);
    mountAt("-o loop " + image, root);
    struct stat volume {};
    ASSERT_EQ(stat(root.c_str(), &volume), 0);
    for (const char* folder : {"/proc", "/run/udev/data", "/dev/shm", "/tmp"}) {
        std::filesystem::create_directories(root + folder);
    }
    for (const char* shared : {"/dev/shm", "/tmp"}) {
        ASSERT_EQ(chmod((root + shared).c_str(), 01777), 0);
    }
    std::ofstream(root + "/run/udev/data/b" + std::to_string(major(volume.st_dev)) + ":"
                  + std::to_string(minor(volume.st_dev)))
        << "E:ID_FS_LABEL=LOCAL\nE:ID_FS_LABEL_ENC=LOCAL\nE:ID_FS_UUID=" << uuid
        << "\nE:ID_FS_TYPE=ext4\nE:ID_FS_USAGE=filesystem\n";
    mountAt("-t proc proc", root + "/proc");
    for (const bool kernelTells : {true, false}) {
        SCOPED_TRACE(kernelTells ? "the kernel tells the label and UUID" : "the kernel tells neither");
        const std::string text = runChild([&] {
            if (!kernelTells && !refuseTheKernelsVolumeIds()) {
                return std::string("no seccomp");
            }
            if (chroot(root.c_str()) != 0 || chdir("/") != 0 || setgid(65534) != 0 || setuid(65534) != 0
                || unsetenv("XDG_RUNTIME_DIR") != 0) {
                return std::string("no chroot");
            }
            auto model = makeLinuxDriveModel();
            model->refresh();
            const auto answer = model->volume(2);
            std::string seen = model->drive(2) != nullptr ? model->drive(2)->mountPoint : "no C:";
            seen += " " + (answer.isError() ? std::to_string(errorCode(answer)) : answer.value().label);
            for (const char* place : {"/run/user/65534", "/dev/shm/kestra-65534", "/tmp/kestra-65534"}) {
                if (std::filesystem::exists(place)) {
                    seen += std::string(" ") + place;
                }
            }
            return seen;
        });
        EXPECT_EQ(text, "/ LOCAL");
    }
}

struct SquatCase {
    const char* name;
    const char* place;  // what is there before the run, at the place
    const char* made;   // own (the user's folder), folder, symlink or file of another user
    const char* claims; // where the run's claim lives
};

// Another user made a place first: it is passed over for the next, neither followed nor
// changed, and the claim still lives in memory.
TEST_F(MountNamespaceTest, PlaceAnotherUserMadeFirstIsPassedOver)
{
    ASSERT_NO_FATAL_FAILURE(usePrivateClaimPlaces());
    const std::string target = makeDir("dead");
    startFuse("stuck", target, "fsname=host:/dead,subtype=sshfs,allow_other");
    constexpr uid_t other = 12345;
    const std::string elsewhere = "/tmp/elsewhere";
    const SquatCase cases[] = {
        {"the user's runtime folder", "/run/user/65534", "own", "/run/user/65534/kestra"},
        {"a runtime folder of another user", "/run/user/65534", "folder", "/dev/shm/kestra-65534"},
        {"a folder of another user", "/dev/shm/kestra-65534", "folder", "/tmp/kestra-65534"},
        {"a symbolic link of another user", "/dev/shm/kestra-65534", "symlink", "/tmp/kestra-65534"},
        {"a file of another user", "/dev/shm/kestra-65534", "file", "/tmp/kestra-65534"},
    };
    for (const SquatCase& each : cases) {
        SCOPED_TRACE(each.name);
        std::error_code ignored;
        for (const char* place : {"/run/user", "/dev/shm/kestra-65534", "/tmp/kestra-65534", "/tmp/elsewhere"}) {
            std::filesystem::remove_all(place, ignored);
        }
        std::filesystem::create_directories("/run/user");
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
        ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
        const std::string made = each.made;
        if (made == "symlink") {
            ASSERT_EQ(symlink(elsewhere.c_str(), each.place), 0);
        } else if (made == "file") {
            std::ofstream(each.place) << "";
        } else {
            ASSERT_EQ(mkdir(each.place, 0700), 0);
        }
        const uid_t owner = made == "own" ? 65534 : other;
        ASSERT_EQ(lchown(each.place, owner, owner), 0);

        static_cast<void>(reportAsOrdinaryUser(dir_));
        EXPECT_EQ(claimEntries(each.claims).size(), 1u) << "no claim in " << each.claims;
        EXPECT_TRUE(claimEntries(elsewhere).empty()) << "the link was followed";
        struct stat left {};
        ASSERT_EQ(lstat(each.place, &left), 0);
        EXPECT_EQ(left.st_uid, owner);
    }
}

} // namespace
} // namespace kestra::linuxos::mounttests
