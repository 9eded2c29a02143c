// The model against real mounts, made in a private mount namespace (needs root).
#include "platform/linux/BoundedQuery.h"
#include "platform/linux/DiskAttributes.h"
#include "platform/linux/DriveModel.h"
#include "platform/linux/FsUuid.h"
#include "platform/linux/MountTable.h"
#include "platform/linux/QueryChild.h"
#include "tests/support/LoopVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestra::linuxos {
namespace {

using namespace std::chrono_literals;

// Gives the status of std::system, 0 for success. The redirection is appended to the text, so in a
// chain of commands joined by && it covers the last one.
int run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Trailing newlines are cut so that the answer can be pasted into the next command or compared as
// it is. The exit status is dropped: a command that fails without printing gives an empty text,
// which is why callers check for "/dev/loop" before they use a device name.
std::string output(const std::string& command)
{
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        text += chunk;
    }
    pclose(pipe);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// What a child writes on fd until it closes it; fd is closed. The minute's wait on each read is a
// guard against a hang, not a measure.
std::string readToEnd(int fd)
{
    std::string text;
    char chunk[256];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        // A timeout (0) and an error (-1) end the loop alike, and what was read until then is
        // still returned.
        if (poll(&entry, 1, 60000) <= 0) {
            break;
        }
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// Looks in the kernel's mount table and does not touch the target, so a file system that never
// answers cannot hold the caller. A table that cannot be read counts as not mounted.
bool isMounted(const std::string& target)
{
    auto table = readMountInfo("/proc/self/mountinfo");
    if (table.isError()) {
        return false;
    }
    return std::ranges::any_of(table.value(), [&target](const MountRecord& record) { return record.target == target; });
}

// The drive index whose mount point is target.
std::optional<unsigned> indexOf(const DriveModel& model, const std::string& target)
{
    // Index 2 is C: and 25 is Z:, and a null drive is a letter without a volume.
    for (unsigned index = 2; index <= 25; ++index) {
        const HostDrive* drive = model.drive(index);
        if (drive != nullptr && drive->mountPoint == target) {
            return index;
        }
    }
    return std::nullopt;
}

// Counts the letters in use. The machine's own mounts take letters too, so tests compare the count
// before and after a step instead of expecting a fixed number.
unsigned driveCount(const DriveModel& model)
{
    unsigned count = 0;
    for (unsigned index = 2; index <= 25; ++index) {
        count += model.drive(index) != nullptr;
    }
    return count;
}

// f_blocks and f_bavail are counted in f_frsize, which need not equal f_bsize. The call asks the
// file system itself, so the target must be one that answers. A failed ASSERT leaves this helper,
// not the test that called it.
void expectFiguresOfStatvfs(const HostAllocation& allocation, const std::string& target)
{
    struct statvfs figures {};
    ASSERT_EQ(statvfs(target.c_str(), &figures), 0);
    EXPECT_EQ(allocation.unitBytes, figures.f_frsize);
    EXPECT_EQ(allocation.totalUnits, figures.f_blocks);
    EXPECT_EQ(allocation.availableUnits, figures.f_bavail);
}

// Processes that hold an entry of folder open: the queries that still wait.
unsigned waitingQueries(const std::string& folder)
{
    unsigned count = 0;
    // A process may end between the listing of /proc and the opening of its fd folder; given an
    // error code, the iterator's constructor then yields an empty range instead of throwing.
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
            const auto target = std::filesystem::read_symlink(fd.path(), ignored);
            // The added slash keeps a descriptor of the folder itself, or of a neighbour whose
            // name merely begins the same, from counting. The break after a match counts a process
            // once, however many entries it holds.
            if (target.string().starts_with(folder + "/")) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The entries of folder: the claims of the queries that still wait.
std::vector<std::string> claimEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The memory the query children since before ran in (count of them at least, other mounts of
// the machine may have been asked too): shared with the program in a build known to be
// uninstrumented, copied (forked) in the sanitizers' build. A silent fallback to a fork fails
// here.
void expectQueryChildrenSince(const QueryChildrenStarted& before, unsigned count)
{
    const QueryChildrenStarted now = queryChildrenStarted();
    const unsigned expected = KESTRA_EXPECT_SHARED_CHILD ? now.shared - before.shared : now.copied - before.copied;
    const unsigned other = KESTRA_EXPECT_SHARED_CHILD ? now.copied - before.copied : now.shared - before.shared;
    EXPECT_GE(expected, count) << (KESTRA_EXPECT_SHARED_CHILD ? "children in shared memory" : "forked children");
    EXPECT_EQ(other, 0u) << (KESTRA_EXPECT_SHARED_CHILD ? "forked children" : "children in shared memory");
}

class MountNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty answer means the namespace was entered; any other text is the reason to skip.
        // This comes first because the mounts made later must stay out of the machine's own mount
        // table.
        if (const std::string why = testing::enterPrivateMountNamespace(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        char pattern[] = "/tmp/kestra-mounts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        // The servers go first: a request that waits on one of them ends with it and cannot hold
        // up the unmounting below.
        for (pid_t server : servers_) {
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
        }
        // Last mounted, first unmounted, since a later mount may lie inside an earlier one.
        // MNT_DETACH works on a busy mount too, as a failed test may leave one. Errors are ignored
        // because a target may be gone already: a mount point used twice stands in the list twice.
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            umount2(it->c_str(), MNT_DETACH);
        }
        // These devices were attached with losetup and stay until detached, which has to wait
        // until nothing is mounted from them. A device that mount took for "-o loop" is released
        // with its mount and is not listed.
        for (const std::string& loop : loops_) {
            run("losetup -d " + loop);
        }
        // TearDown runs even when SetUp skipped the test, and then no folder was made.
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

    // The result goes unquoted into shell commands, so a name must hold no blanks or characters
    // special to the shell.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string makeDir(const std::string& name)
    {
        std::filesystem::create_directories(path(name));
        return path(name);
    }

    // mount ARGS TARGET, remembered for clean-up.
    void mountAt(const std::string& arguments, const std::string& target)
    {
        // Tests running side by side may take the loop device mount(8) found free: it is
        // asked again.
        int status = run("mount " + arguments + " " + target);
        // Up to five more tries, 200 ms apart, so a mount that cannot succeed costs about a second
        // before the test fails.
        for (int tries = 0; status != 0 && tries < 5; ++tries) {
            std::this_thread::sleep_for(200ms);
            status = run("mount " + arguments + " " + target);
        }
        ASSERT_EQ(status, 0) << "mount " << arguments << " " << target;
        // Reached after a successful mount only, so the list holds nothing that was not mounted
        // here. Targets are kept in the order of mounting, which TearDown reverses.
        mounts_.push_back(target);
    }

    // Runs the tests' FUSE file system at target and waits until it is mounted.
    void startFuse(const std::string& mode, const std::string& target, const std::string& options,
                   const std::string& countFile = "statfs-calls")
    {
        // With -f the server stays in the foreground, so the pid from posix_spawn is that of the
        // server and killing it ends the file system. The mode and the file for its call count
        // come before the mount point.
        std::vector<std::string> args{KESTRA_FUSE_SHARE, mode, path(countFile), target, "-f", "-o", options};
        // Holds pointers into the strings of args, so args must stay unchanged until the spawn;
        // the null pointer marks the end of the list.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t server = 0;
        ASSERT_EQ(posix_spawn(&server, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // Entered before the wait, so that a server which never mounts, or mounts too late, is
        // still killed and its target unmounted.
        servers_.push_back(server);
        mounts_.push_back(target);
        // Spawning returns before the mount exists. At most 500 waits of 20 ms make ten seconds.
        for (int tries = 0; tries < 500 && !isMounted(target); ++tries) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(isMounted(target)) << "the FUSE file system did not mount";
    }

    // A file that does not exist reads as an empty text, so a log the server never wrote looks the
    // same as one without calls.
    std::string readFileText(const std::string& name) const
    {
        std::ifstream file(path(name));
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // An ext4 image of its own, loop-mounted at target.
    void mountImage(const std::string& name, const std::string& target)
    {
        // The name serves as image file and as volume label. mkfs needs -F because it is given a
        // plain file and not a block device.
        const std::string file = path(name + ".img");
        ASSERT_EQ(run("truncate -s 32M " + file + " && mkfs.ext4 -q -F -L " + name + " " + file), 0);
        mountAt("-o loop " + file, target);
    }

    // Runs survey in a child process, as one run of a program, and gives what it printed.
    template <typename Survey>
    std::string runChild(Survey survey)
    {
        // The fork has its own copy of memory, so the pipe is the sole way back for the answer. It
        // also keeps what a survey does to its process, such as a chroot or a system call filter,
        // out of the test program.
        int report[2];
        if (pipe(report) != 0) {
            return "no pipe";
        }
        pid_t program = fork();
        if (program == 0) {
            close(report[0]);
            const std::string text = survey();
            if (write(report[1], text.data(), text.size()) < 0) {
                _exit(1);
            }
            // _exit skips the exit handlers and static destructors that the child inherited from
            // the test program.
            _exit(0);
        }
        // The parent's copy of the write end must go before reading, or the end of the pipe would
        // never come and readToEnd would sit out its minute.
        close(report[1]);
        // Read before the wait: a child whose text filled the pipe could not end until someone
        // emptied it.
        std::string text = readToEnd(report[0]);
        waitpid(program, nullptr, 0);
        return text;
    }

    // A share at target that never answers, with a runtime folder of the test's own whose
    // queries folder holds the entries of the queries that wait.
    void startDeadShare(std::string& queries, std::string& target)
    {
        ASSERT_NO_FATAL_FAILURE(useRuntimeFolder(queries));
        target = makeDir("dead");
        startFuse("stuck", target, "fsname=host:/dead,subtype=sshfs");
    }

    // A runtime folder of the test's own, on a tmpfs as the system's are, whose queries folder
    // holds the claims.
    void useRuntimeFolder(std::string& queries)
    {
        const std::string runtime = makeDir("runtime");
        mountAt("-t tmpfs -o size=1M,mode=0700 kestra-test-runtime", runtime);
        ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1), 0);
        queries = runtime + "/kestra";
    }

    // /run, /dev/shm and /tmp of this namespace's own, empty tmpfs mounts as a system's are, so
    // that claims made here stay here; the test's folder is made again in the new /tmp.
    void usePrivateClaimPlaces()
    {
        mountAt("-t tmpfs -o size=1M,mode=0755 kestra-test-run", "/run");
        mountAt("-t tmpfs -o size=1M,mode=1777 kestra-test-shm", "/dev/shm");
        // Room for the copy of the program that the ordinary user runs, debug information and all.
        mountAt("-t tmpfs -o size=64M,mode=1777 kestra-test-tmp", "/tmp");
        std::filesystem::create_directories(dir_);
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }

    // The FUSE servers killed: a request one of them had taken ends.
    void stopServers()
    {
        for (pid_t server : servers_) {
            kill(server, SIGKILL);
        }
        // All are killed before the first is waited for, so waiting for one cannot depend on
        // another that still runs.
        for (pid_t server : servers_) {
            waitpid(server, nullptr, 0);
        }
        // The pids are free for reuse once waited for. Left in the list, TearDown would send
        // SIGKILL to whatever process had one by then.
        servers_.clear();
    }

    // The FUSE servers killed: a query waiting on one of them ends, and so does its entry in folder.
    void stopServersAndAwaitTheirQueries(const std::string& folder)
    {
        stopServers();
        // A query ends shortly after its server, not at the same moment, hence the wait of at most
        // ten seconds. Running out of tries is not reported here; a caller who needs certainty
        // counts again.
        for (int tries = 0; tries < 500 && waitingQueries(folder) != 0; ++tries) {
            std::this_thread::sleep_for(20ms);
        }
    }

    std::string dir_;
    std::vector<std::string> mounts_;
    std::vector<std::string> loops_;
    std::vector<pid_t> servers_;
};

// The mkfs text is the start of a command line: one test appends the image file, the other first a
// UUID and then the file.
struct ImageCase {
    const char* fsType;
    const char* size;
    const char* mkfs;
    const char* label; // as the model answers it: at most 11 bytes
    // The first eight hex digits of the UUID as a number: 1a2b3c4d-0000-... gives 0x1A2B3C4D.
    std::uint32_t serial;
};

TEST_F(MountNamespaceTest, LoopImagesAnswerTypeLabelSerialAndFigures)
{
    // The btrfs label is longer than the answer may be: "kestra-btrfs-volume" comes back as its
    // first 11 bytes, "kestra-btrf".
    const ImageCase cases[] = {
        {"ext4", "32M", "mkfs.ext4 -q -F -L 'KESTRA EXT4' -U 1a2b3c4d-0000-4000-8000-000000000001", "KESTRA EXT4",
         0x1A2B3C4D},
        {"xfs", "300M", "mkfs.xfs -q -f -L KESTRAXFS -m uuid=2b3c4d5e-0000-4000-8000-000000000002", "KESTRAXFS",
         0x2B3C4D5E},
        {"btrfs", "128M", "mkfs.btrfs -q -f -L kestra-btrfs-volume -U 3c4d5e6f-0000-4000-8000-000000000003",
         "kestra-btrf", 0x3C4D5E6F},
    };
    for (const ImageCase& image : cases) {
        SCOPED_TRACE(image.fsType);
        const std::string file = path(std::string(image.fsType) + ".img");
        ASSERT_EQ(run(std::string("truncate -s ") + image.size + " " + file + " && " + image.mkfs + " " + file), 0);
        const std::string target = makeDir(image.fsType);
        mountAt("-o loop " + file, target);

        auto model = makeLinuxDriveModel();
        // The model learns of mounts when it is refreshed, so this has to follow the mount and
        // precede the search for its index.
        model->refresh();
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        const HostDrive* drive = model->drive(*index);
        EXPECT_EQ(drive->attach, Attach::local);
        EXPECT_EQ(drive->fsType, image.fsType);
        EXPECT_TRUE(drive->source.starts_with("/dev/loop")) << drive->source;

        HostVolume volume;
        ASSERT_EQ(model->volume(*index, volume), 0);
        EXPECT_EQ(volume.label, image.label);
        EXPECT_EQ(volume.serial, image.serial);

        // Starts as the wrong answer, so a call that returns 0 without setting it fails the check.
        bool removable = true;
        ASSERT_EQ(model->removable(*index, removable), 0);
        EXPECT_FALSE(removable);

        HostAllocation allocation;
        ASSERT_EQ(model->allocation(*index, allocation), 0);
        EXPECT_EQ(allocation.sectorSize, 512u);
        expectFiguresOfStatvfs(allocation, target);
    }
}

TEST_F(MountNamespaceTest, TwoKilobyteSectorsMarkACdDrive)
{
    const std::string file = path("cd.img");
    ASSERT_EQ(run("truncate -s 64M " + file), 0);
    // Attached by hand and not through "-o loop", because the sector size has to be set on the
    // device before mkfs looks at it.
    const std::string loop = output("losetup --find --show --sector-size 2048 " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    ASSERT_EQ(run("mkfs.ext4 -q -F -L CDLIKE " + loop), 0);
    const std::string target = makeDir("cd");
    mountAt(loop, target);

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    HostAllocation allocation;
    ASSERT_EQ(model->allocation(*index, allocation), 0);
    EXPECT_EQ(allocation.sectorSize, 2048u);
    expectFiguresOfStatvfs(allocation, target);
    // The sector size must survive fitting into 16-bit counts too: a larger unit may take more
    // sectors, but not sectors of another size.
    EXPECT_EQ(fitAllocation(allocation, 0xFFFF).bytesPerSector, 2048u);
}

// A disk of 2048-byte sectors with one partition: the partition's attributes are its disk's,
// as lsblk reads them from sysfs.
TEST_F(MountNamespaceTest, PartitionHasTheRemovableAndSectorSizeOfItsDisk)
{
    const std::string file = path("parted.img");
    ASSERT_EQ(run("truncate -s 64M " + file), 0);
    {
        // A DOS partition table: one Linux partition of 8192 sectors from sector 16.
        unsigned char entry[16] = {0, 0, 0, 0, 0x83, 0, 0, 0, 16, 0, 0, 0, 0, 0x20, 0, 0};
        // Opening for both input and output keeps the file's 64 MB, where output alone would
        // truncate it. The stream closes at the end of this block, so the table is in the file
        // before losetup reads it.
        std::fstream image(file, std::ios::in | std::ios::out | std::ios::binary);
        // In a DOS partition table the first entry starts at byte 446, and the signature takes the
        // last two bytes of the 512-byte block, at 510.
        image.seekp(446);
        image.write(reinterpret_cast<const char*>(entry), sizeof entry);
        image.seekp(510);
        image.write("\x55\xAA", 2);
        ASSERT_TRUE(image.good());
    }
    const std::string loop = output("losetup --find --show --partscan --sector-size 2048 " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    const std::string partition = loop + "p1";
    // The kernel may have read the table before it took the sector size.
    struct stat node {};
    if (stat(partition.c_str(), &node) != 0) {
        ASSERT_EQ(run("partx -a " + loop), 0);
    }
    // Disk and partition go through the same checks, since a partition must answer with the
    // attributes of the disk it lies on.
    for (const std::string& device : {loop, partition}) {
        SCOPED_TRACE(device);
        ASSERT_EQ(stat(device.c_str(), &node), 0);
        const DiskFacts facts = readDiskFacts(node.st_rdev);
        EXPECT_EQ(facts.error, 0);
        // Both sides are brought to the form "2048 0", sector size and then removable flag; awk
        // reduces lsblk's column padding to one blank.
        EXPECT_EQ(std::to_string(facts.sectorSize) + (facts.removable ? " 1" : " 0"),
                  output("lsblk -dno LOG-SEC,RM " + device + " | awk '{ print $1, $2 }'"));
        // The fixed number is needed as well: agreement with lsblk alone would pass if the device
        // had not taken the sector size.
        EXPECT_EQ(facts.sectorSize, 2048u);
    }
    // The largest major and minor the kernel's device numbers hold, 12 and 20 bits, stand for a
    // device that does not exist.
    EXPECT_EQ(readDiskFacts(makedev(4095, 1048575)).error, ENOENT);

    ASSERT_EQ(run("mkfs.ext4 -q -F -L PARTED " + partition), 0);
    const std::string target = makeDir("parted");
    mountAt(partition, target);
    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    bool removable = true;
    ASSERT_EQ(model->removable(*index, removable), 0);
    EXPECT_FALSE(removable);
    HostAllocation allocation;
    ASSERT_EQ(model->allocation(*index, allocation), 0);
    EXPECT_EQ(allocation.sectorSize, 2048u);
}

struct UdevCase {
    const char* name;
    const char* record; // udev's record of the device; none when null
    int result;
    const char* label;
    // 0 also stands for no serial, because the child prints a missing one as 0.
    std::uint32_t serial;
    bool blkidOpened;
};

// On a kernel that answers no label or UUID, udev's record answers, even that the volume has
// neither; only without a record is libblkid opened, to read the device.
TEST_F(MountNamespaceTest, WithoutTheKernelsIdsUdevAnswersBeforeLibblkid)
{
    const std::string file = path("ids.img");
    // The volume's own label and UUID differ from those in the udev record below, so the answer
    // shows which source it came from.
    ASSERT_EQ(run("truncate -s 32M " + file + " && mkfs.ext4 -q -F -L DEVICE -U 1a2b3c4d-0000-4000-8000-000000000001 "
                  + file),
              0);
    const std::string loop = output("losetup --find --show " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    const std::string target = makeDir("ids");
    mountAt(loop, target);
    // Covers the machine's /run within this namespace, so the test can write udev records without
    // touching the real ones.
    mountAt("-t tmpfs -o size=1M kestra-test-run", "/run");
    std::filesystem::create_directories("/run/udev/data");
    struct stat node {};
    ASSERT_EQ(stat(loop.c_str(), &node), 0);
    // udev names a block device's record by its number: device 7:3 has the record b7:3.
    const std::string record = "/run/udev/data/b" + std::to_string(major(node.st_rdev)) + ":"
        + std::to_string(minor(node.st_rdev));

    const UdevCase cases[] = {
        {"a record of label and UUID",
         "E:ID_FS_LABEL=UDEV\nE:ID_FS_LABEL_ENC=UDEV\nE:ID_FS_UUID=5e6f7a8b-0000-4000-8000-000000000002\n"
         "E:ID_FS_TYPE=ext4\nE:ID_FS_USAGE=filesystem\n",
         0, "UDEV", 0x5E6F7A8B, false},
        {"a record of neither", "E:ID_FS_VERSION=1.0\nE:ID_FS_TYPE=ext4\nE:ID_FS_USAGE=filesystem\n", ENODATA, "", 0,
         false},
        {"no record", nullptr, 0, "DEVICE", 0x1A2B3C4D, true},
    };
    for (const UdevCase& each : cases) {
        SCOPED_TRACE(each.name);
        // Takes away the record of the case before; removing a file that is not there is no error.
        std::filesystem::remove(record);
        if (each.record != nullptr) {
            std::ofstream(record) << each.record;
        }
        const std::string text = runChild([&] {
            // The filter fails two ioctl requests with ENOTTY, as a kernel that does not know them
            // would, and allows everything else. A loaded filter cannot be taken off a process
            // again, which is one reason each case has a child of its own.
            scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
            for (unsigned long request :
                 {static_cast<unsigned long>(FS_IOC_GETFSLABEL), static_cast<unsigned long>(FS_IOC_GETFSUUID)}) {
                // Argument 1 of ioctl is the request; argument 0 is the descriptor.
                const scmp_arg_cmp isRequest{1, SCMP_CMP_EQ, request, 0};
                seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 1, isRequest);
            }
            if (seccomp_load(filter) != 0) {
                return std::string("no seccomp");
            }
            seccomp_release(filter);
            auto model = makeLinuxDriveModel();
            model->refresh();
            auto index = indexOf(*model, target);
            HostVolume volume;
            const int result = index ? model->volume(*index, volume) : -1;
            // RTLD_NOLOAD gives a handle only if the library is loaded already, so the question
            // does not load it. It must follow the volume query, and the fresh process keeps an
            // earlier case's library from counting.
            const bool opened = dlopen("libblkid.so.1", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
            return std::to_string(result) + " " + volume.label + " " + std::to_string(volume.serial.value_or(0)) + " "
                + (opened ? "opened" : "closed");
        });
        // The record with both ids gives "0 UDEV 1584364171 closed", the number being 0x5E6F7A8B
        // in decimal. With neither id the label is empty, which leaves two blanks in a row.
        EXPECT_EQ(text,
                  std::to_string(each.result) + " " + each.label + " " + std::to_string(each.serial) + " "
                      + (each.blkidOpened ? "opened" : "closed"));
    }
}

TEST_F(MountNamespaceTest, SquashfsImageGetsNoLetter)
{
    const std::string content = makeDir("content");
    ASSERT_EQ(run("echo data > " + content + "/file"), 0);
    const std::string file = path("image.squashfs");
    ASSERT_EQ(run("mksquashfs " + content + " " + file + " -quiet -noappend"), 0);

    auto model = makeLinuxDriveModel();
    model->refresh();
    // Taken before the image is mounted: an unchanged count shows that it got no letter under
    // another mount point either.
    const unsigned before = driveCount(*model);

    const std::string target = makeDir("squash");
    mountAt("-t squashfs -o loop,ro " + file, target);
    model->refresh();
    EXPECT_FALSE(indexOf(*model, target));
    EXPECT_EQ(driveCount(*model), before);
}

TEST_F(MountNamespaceTest, BindMountAndSubvolumeKeepTheLetterOfTheFirstMount)
{
    const std::string file = path("btrfs.img");
    ASSERT_EQ(run("truncate -s 128M " + file + " && mkfs.btrfs -q -f " + file), 0);
    const std::string first = makeDir("first");
    mountAt("-o loop " + file, first);
    ASSERT_EQ(run("btrfs subvolume create " + first + "/sub"), 0);
    // mount picked the loop device itself, so it is looked up here; the subvolume must be mounted
    // from the same device to belong to the same file system.
    const std::string device = output("findmnt -no SOURCE " + first);

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, first);
    ASSERT_TRUE(index);
    const unsigned count = driveCount(*model);

    const std::string subvolume = makeDir("subvolume");
    mountAt("-o subvol=sub " + device, subvolume);
    const std::string bound = makeDir("bound");
    mountAt("--bind " + first, bound);
    model->refresh();
    // Two more mounts of one file system must neither move its letter nor add one, so index and
    // count are both compared.
    EXPECT_EQ(indexOf(*model, first), index);
    EXPECT_EQ(driveCount(*model), count);

    // The first mount goes; the file system keeps its letter through the next one.
    ASSERT_EQ(umount2(first.c_str(), 0), 0);
    model->refresh();
    EXPECT_EQ(indexOf(*model, subvolume), index);
    EXPECT_EQ(driveCount(*model), count);
}

TEST_F(MountNamespaceTest, FuseNetworkShareIsARemoteDrive)
{
    const std::string target = makeDir("share");
    startFuse("share", target, "fsname=host:/export,subtype=sshfs");

    const QueryChildrenStarted before = queryChildrenStarted();
    auto model = makeLinuxDriveModel();
    model->refresh();
    expectQueryChildrenSince(before, 1);
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    const HostDrive* drive = model->drive(*index);
    EXPECT_EQ(drive->attach, Attach::remote);
    EXPECT_EQ(drive->fsType, "fuse.sshfs");
    EXPECT_EQ(drive->source, "host:/export");

    HostAllocation allocation;
    ASSERT_EQ(model->allocation(*index, allocation), 0);
    EXPECT_EQ(allocation.unitBytes, 4096u);
    EXPECT_EQ(allocation.totalUnits, 25600u);
    EXPECT_EQ(allocation.availableUnits, 12000u);
    EXPECT_EQ(allocation.sectorSize, 512u);
    expectFiguresOfStatvfs(allocation, target);

    bool removable = true;
    EXPECT_EQ(model->removable(*index, removable), 0);
    EXPECT_FALSE(removable);
    HostVolume volume;
    EXPECT_EQ(model->volume(*index, volume), ENODATA);
    // Nothing was asked that would only give a label: over a network each question is a trip
    // to the server.
    EXPECT_EQ(readFileText("statfs-calls-opendir"), "");

    // The query child that answered has been waited for: no zombie waits for the next survey.
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(ended.si_pid, 0);
}

TEST_F(MountNamespaceTest, StuckDriveFailsOnceWithinTheBoundAndTheProgramStillEnds)
{
    const std::string target = makeDir("stuck");
    startFuse("stuck", target, "fsname=stuckfs,subtype=stuckfs");

    // The survey runs in a child, as a program would; its report comes through a pipe
    // that reaches its end only when nothing of that program holds it any longer.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t program = fork();
    ASSERT_NE(program, -1);
    if (program == 0) {
        close(report[0]);
        dup2(report[1], STDOUT_FILENO);
        const QueryChildrenStarted before = queryChildrenStarted();
        auto model = makeLinuxDriveModel();
        model->refresh();
        expectQueryChildrenSince(before, 1);
        const bool asExpected = !::testing::Test::HasFailure();
        auto index = indexOf(*model, target);
        HostAllocation allocation;
        HostVolume volume;
        const auto start = std::chrono::steady_clock::now();
        int first = index ? model->allocation(*index, allocation) : -1;
        int label = index ? model->volume(*index, volume) : -1;
        model->refresh();
        int again = index ? model->allocation(*index, allocation) : -1;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                  - start);
        std::printf("%s %d %d %d %s\n%lld\n", index ? model->drive(*index)->fsType.c_str() : "none", first, label,
                    again, asExpected ? "as-expected" : "other-child", static_cast<long long>(waited.count()));
        std::fflush(stdout);
        model.reset();
        _exit(0);
    }
    close(report[1]);
    const std::string text = readToEnd(report[0]);
    int status = 0;
    pid_t ended = waitpid(program, &status, WNOHANG);
    for (int tries = 0; ended == 0 && tries < 3000; ++tries) {
        std::this_thread::sleep_for(20ms);
        ended = waitpid(program, &status, WNOHANG);
    }
    if (ended == 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        FAIL() << "the program did not end";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream lines(text);
    std::string answers;
    long long waitedMs = -1;
    std::getline(lines, answers);
    lines >> waitedMs;
    EXPECT_EQ(answers,
              "fuse.stuckfs " + std::to_string(ETIMEDOUT) + " " + std::to_string(ETIMEDOUT) + " "
                  + std::to_string(EALREADY) + " as-expected");
    // The first query waits out the 2 s bound, the later ones not at all; the slack is for a
    // loaded machine, not for a longer bound.
    EXPECT_GE(waitedMs, 0);
    EXPECT_LT(waitedMs, 3500) << "the stuck drive held the survey past its bound";
    // Asked once: the second survey did not ask the stuck drive again.
    EXPECT_EQ(readFileText("statfs-calls"), "1\n");
}

// The query's child may share the program's memory: it must leave the program's errno and
// signal mask as they were, and a signal sent to the child must not run the program's handlers.
TEST_F(MountNamespaceTest, QueryChildLeavesTheProgramsStateAsItWas)
{
    const std::string target = makeDir("stuck");
    startFuse("stuck", target, "fsname=stuckfs,subtype=stuckfs");
    struct statx status {};
    ASSERT_EQ(statx(AT_FDCWD, target.c_str(), AT_STATX_DONT_SYNC, STATX_MNT_ID, &status), 0);
    const MountIdentity stuck{target.c_str(), static_cast<int>(status.stx_mnt_id),
                              makedev(status.stx_dev_major, status.stx_dev_minor)};
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);

    int answers[2];
    ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
    errno = 0;
    auto missing = startQueryChild(MountIdentity{"/nonexistent/kestra", 1, 0}, answers[1], Claim{});
    ASSERT_FALSE(missing.isError());
    EXPECT_EQ(missing.value().sharesMemory, KESTRA_EXPECT_SHARED_CHILD != 0);
    EXPECT_NE(missing.value().pidfd.get(), -1) << "no pidfd from a kernel that has them";
    close(answers[1]);
    MountAnswers told;
    EXPECT_EQ(read(answers[0], &told, sizeof told), static_cast<ssize_t>(sizeof told));
    close(answers[0]);
    EXPECT_EQ(waitpid(missing.value().pid, nullptr, 0), missing.value().pid);
    EXPECT_EQ(told.reachError, ENOENT);
    EXPECT_EQ(errno, 0) << "the child's failed open wrote the program's errno";

    ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
    auto waiting = startQueryChild(stuck, answers[1], Claim{});
    ASSERT_FALSE(waiting.isError());
    close(answers[1]);
    std::string blocked;
    for (int tries = 0; tries < 100 && blocked.empty(); ++tries) {
        std::ifstream statusFile("/proc/" + std::to_string(waiting.value().pid) + "/status");
        for (std::string line; std::getline(statusFile, line);) {
            if (line.starts_with("SigBlk:")) {
                blocked = line.substr(line.find_first_not_of(" \t", 7));
            }
        }
    }
    // Every signal, the C library's own two (32 and 33) too; the kernel keeps SIGKILL and SIGSTOP.
    const unsigned long long mask = std::stoull(blocked, nullptr, 16);
    for (int signal = 1; signal <= 64; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            EXPECT_NE(mask & (1ULL << (signal - 1)), 0u) << "signal " << signal << " reaches the child";
        }
    }
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
    for (int signal = 1; signal < SIGRTMIN; ++signal) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << "signal " << signal;
    }
    // A request the server has taken holds the child even against SIGKILL, until the server ends.
    waiting.value().kill();
    stopServers();
    EXPECT_TRUE(waiting.value().reap(true));
    close(answers[0]);
}

TEST_F(MountNamespaceTest, VolumeUnmountedWhileASlowShareHoldsTheSurveyIsNotReady)
{
    const std::string slow = makeDir("slow");
    startFuse("4096,1000,500,1000", slow, "fsname=host:/slow,subtype=sshfs");
    const std::string later = makeDir("later");
    mountImage("later", later);

    const QueryChildrenStarted before = queryChildrenStarted();
    auto model = makeLinuxDriveModel();
    model->refresh();
    expectQueryChildrenSince(before, 1);
    auto slowIndex = indexOf(*model, slow);
    auto laterIndex = indexOf(*model, later);
    ASSERT_TRUE(slowIndex && laterIndex);
    std::thread unmount([&] {
        std::this_thread::sleep_for(300ms);
        umount2(later.c_str(), MNT_DETACH);
    });
    HostAllocation allocation;
    EXPECT_EQ(model->allocation(*slowIndex, allocation), 0);
    EXPECT_EQ(allocation.totalUnits, 1000u);
    unmount.join();
    // What lies under the mount point now is the root's: its figures must not be this drive's.
    EXPECT_EQ(model->allocation(*laterIndex, allocation), ESTALE);
    HostVolume volume;
    EXPECT_EQ(model->volume(*laterIndex, volume), ESTALE);
}

TEST_F(MountNamespaceTest, MountsGoneOrReplacedSinceTheTableWasReadAreNotReady)
{
    const std::string gone = makeDir("gone");
    mountImage("gone", gone);
    const std::string replaced = makeDir("replaced");
    const std::string kept = makeDir("kept");
    mountImage("replaced", replaced);
    mountAt("--bind " + replaced, kept); // keeps the loop device, so the new volume gets another
    const std::string share = makeDir("share");
    startFuse("share", share, "fsname=host:/export,subtype=sshfs");
    // A copy of the table from before the changes. A model that reads it still lists the mounts
    // removed below, as if the table had been read just before they went.
    const std::string table = path("mountinfo");
    {
        std::ifstream now("/proc/self/mountinfo");
        std::ofstream(table) << now.rdbuf();
    }

    ASSERT_EQ(umount2(gone.c_str(), 0), 0);
    ASSERT_EQ(umount2(replaced.c_str(), 0), 0);
    // The hardest of the three: the path exists and an ext4 volume answers there, but it is
    // another mount on another device. Checking the path alone would give the newcomer's figures.
    mountImage("newcomer", replaced);
    ASSERT_EQ(umount2(share.c_str(), MNT_DETACH), 0);

    // Asked both in this process (local volumes) and by the bounded child (the share).
    auto model = makeLinuxDriveModel(table);
    model->refresh();
    for (const std::string& target : {gone, replaced, share}) {
        SCOPED_TRACE(target);
        auto index = indexOf(*model, target);
        // The index must exist, since the saved table still names the target; the failure has to
        // come from the queries.
        ASSERT_TRUE(index);
        HostAllocation allocation;
        EXPECT_EQ(model->allocation(*index, allocation), ESTALE);
        HostVolume volume;
        EXPECT_EQ(model->volume(*index, volume), ESTALE);
    }
    // The volume that stayed is still asked through its table's mount.
    auto index = indexOf(*model, "/");
    ASSERT_TRUE(index);
    HostAllocation allocation;
    EXPECT_EQ(model->allocation(*index, allocation), 0);
}

struct BlockCase {
    unsigned long blockSize;
    unsigned long long blocks;
    unsigned long long available;
};

TEST_F(MountNamespaceTest, EveryBlockSizeGivesExactFiguresAsTheKernelAnswersThem)
{
    // Besides common sizes there are odd units of 3, 1000 and 4097 bytes, a count at the 32-bit
    // limit, and one share that reports 9 available blocks of 7.
    const BlockCase cases[] = {
        {1000, 12345, 12},    {3, 1000001, 999}, {4096, 25600, 12000},      {65536, 10, 5},     {512, 7, 9},
        {1048576, 1000, 999}, {4097, 333, 111},  {1, 4294967295ULL, 65535}, {131072, 70000, 1},
    };
    for (const BlockCase& each : cases) {
        const std::string name = std::to_string(each.blockSize) + "-" + std::to_string(each.blocks);
        SCOPED_TRACE(name);
        const std::string target = makeDir("share-" + name);
        startFuse(std::to_string(each.blockSize) + "," + std::to_string(each.blocks) + ","
                      + std::to_string(each.available),
                  target, "fsname=host:/" + name + ",subtype=sshfs");
        // Read back from the kernel and not taken from the case, so the model is measured against
        // what a program would really be told.
        struct statvfs kernel {};
        ASSERT_EQ(statvfs(target.c_str(), &kernel), 0);

        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        HostAllocation allocation;
        ASSERT_EQ(model->allocation(*index, allocation), 0);
        expectFiguresOfStatvfs(allocation, target);

        const std::uint64_t capacity = std::uint64_t{kernel.f_frsize} * kernel.f_blocks;
        // More available than there is counts as all free: 9 blocks of 7 with 512 bytes make 3584
        // free bytes, not 4608.
        const std::uint64_t free = std::uint64_t{kernel.f_frsize} * std::min(kernel.f_bavail, kernel.f_blocks);
        const FittedAllocation wide = fitAllocation(allocation, 0xFFFFFFFF);
        const std::uint64_t unit = std::uint64_t{wide.sectorsPerUnit} * wide.bytesPerSector;
        EXPECT_LE(wide.bytesPerSector, 0xFFFFu);
        EXPECT_EQ(unit * wide.unitsTotal, capacity);
        EXPECT_EQ(unit * wide.unitsAvailable, free);
        // 70000 blocks of 131072 bytes are too many for a 16-bit count, so the unit has to grow
        // and the total may round down, by less than one unit.
        const FittedAllocation narrow = fitAllocation(allocation, 0xFFFF, 0x8000);
        const std::uint64_t narrowUnit = std::uint64_t{narrow.sectorsPerUnit} * narrow.bytesPerSector;
        // Unsigned, so an answer that claims more than the capacity wraps to a huge number and
        // fails this check too.
        EXPECT_LT(capacity - narrowUnit * narrow.unitsTotal, narrowUnit);
        EXPECT_LT(free - narrowUnit * narrow.unitsAvailable, narrowUnit);
    }
}

TEST_F(MountNamespaceTest, NeverAnsweringShareWaitsOnceAcrossRuns)
{
    std::string queries;
    std::string target;
    ASSERT_NO_FATAL_FAILURE(startDeadShare(queries, target));

    // One run: a survey and the allocation query, its result and how long it took.
    auto oneRun = [&] {
        const auto start = std::chrono::steady_clock::now();
        auto model = makeLinuxDriveModel();
        model->refresh();
        auto index = indexOf(*model, target);
        HostAllocation allocation;
        const int result = index ? model->allocation(*index, allocation) : -1;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                - start);
        return std::to_string(result) + " " + std::to_string(took.count());
    };
    std::vector<long> times;
    for (int runs = 0; runs < 5; ++runs) {
        std::istringstream answer(runChild(oneRun));
        int result = 0;
        long took = 0;
        answer >> result >> took;
        // The first run's query passes the bound; later runs find it still waiting.
        EXPECT_EQ(result, runs == 0 ? ETIMEDOUT : EALREADY) << "run " << runs;
        times.push_back(took);
    }
    // The first run waits the bound (2 s); the others find its query still waiting and wait
    // for nothing: generous slack, the bound is what they must stay clear of.
    EXPECT_GE(times[0], 1900);
    for (std::size_t later = 1; later < times.size(); ++later) {
        EXPECT_LT(times[later], 1000) << "run " << later;
    }
    EXPECT_EQ(waitingQueries(queries), 1u);
    EXPECT_EQ(claimEntries(queries).size(), 1u);
    EXPECT_EQ(readFileText("statfs-calls"), "1\n");

    // The server goes away: its query ends and removes its claim, with no run of the program
    // left to see it, and the next run asks again.
    stopServersAndAwaitTheirQueries(queries);
    EXPECT_EQ(waitingQueries(queries), 0u);
    for (int tries = 0; tries < 500 && !claimEntries(queries).empty(); ++tries) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(claimEntries(queries).empty()) << claimEntries(queries).front();
    std::istringstream answer(runChild(oneRun));
    int result = 0;
    answer >> result;
    EXPECT_EQ(result, ENOTCONN);
    EXPECT_TRUE(claimEntries(queries).empty());
}

TEST_F(MountNamespaceTest, RefreshAsksAgainOnceTheWaitingQueryHasEnded)
{
    std::string queries;
    std::string target;
    ASSERT_NO_FATAL_FAILURE(startDeadShare(queries, target));

    auto model = makeLinuxDriveModel();
    model->refresh();
    auto index = indexOf(*model, target);
    ASSERT_TRUE(index);
    HostAllocation allocation;
    EXPECT_EQ(model->allocation(*index, allocation), ETIMEDOUT);
    model->refresh();
    EXPECT_EQ(model->allocation(*index, allocation), EALREADY);
    stopServersAndAwaitTheirQueries(queries);
    model->refresh();
    EXPECT_EQ(model->allocation(*index, allocation), ENOTCONN);
}

// Also where statx is refused: the root is then known by its device number alone.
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

// However many shares are dead, a survey waits one bound for them in all.
TEST_F(MountNamespaceTest, ThreeDeadSharesTakeOneBound)
{
    std::string queries;
    ASSERT_NO_FATAL_FAILURE(useRuntimeFolder(queries));
    std::vector<std::string> targets;
    for (const char* name : {"dead-a", "dead-b", "dead-c"}) {
        targets.push_back(makeDir(name));
        startFuse("stuck", targets.back(), std::string("fsname=host:/") + name + ",subtype=sshfs",
                  std::string(name) + "-calls");
    }
    const auto start = std::chrono::steady_clock::now();
    auto model = makeLinuxDriveModel();
    model->refresh();
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        auto index = indexOf(*model, target);
        ASSERT_TRUE(index);
        HostAllocation allocation;
        EXPECT_EQ(model->allocation(*index, allocation), ETIMEDOUT);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * queryBound);
    EXPECT_EQ(claimEntries(queries).size(), 3u);
}

TEST_F(MountNamespaceTest, ChrootOfAPlainFolderHasTheRootAsC)
{
    const std::string root = makeDir("chroot");
    std::filesystem::create_directories(root + "/proc");
    mountAt("-t proc proc", root + "/proc");
    for (int refusal : {0, EPERM, ENOSYS}) {
        SCOPED_TRACE(refusal);
        const std::string text = runChild([&] {
            if (refusal != 0) {
                scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
                seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<unsigned>(refusal)), SCMP_SYS(statx), 0);
                if (seccomp_load(filter) != 0) {
                    return std::string("no seccomp");
                }
                seccomp_release(filter);
            }
            if (chroot(root.c_str()) != 0 || chdir("/") != 0) {
                return std::string("no chroot");
            }
            auto model = makeLinuxDriveModel();
            model->refresh();
            const HostDrive* drive = model->drive(2);
            if (drive == nullptr) {
                return std::string("no C:");
            }
            HostAllocation allocation;
            const int result = model->allocation(2, allocation);
            struct statvfs figures {};
            statvfs("/", &figures);
            const bool same = allocation.totalUnits == figures.f_blocks && allocation.unitBytes == figures.f_frsize;
            return drive->mountPoint + " " + std::to_string(result) + " " + (same ? "same" : "other") + " "
                + std::to_string(driveCount(*model));
        });
        EXPECT_EQ(text, "/ 0 same 1");
    }
}

struct RefusedCall {
    const char* call;
    int error;
    const char* condition; // which calls of that name: "-" for all, else argument N&MASK=VALUE
    bool shareNotReady;    // the share, asked by a child process, is not ready; every other drive is as ever
};

// The report's drive lines by letter, with the free space of drives that other programs may be
// writing to (those the test did not make) left out.
std::map<std::string, std::string> driveLines(const std::string& report, const std::vector<std::string>& ownTexts)
{
    constexpr std::size_t freeField = 19;
    constexpr std::size_t freeWidth = 15;
    std::map<std::string, std::string> lines;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) {
        if (line.size() < 5 || line[0] != ' ' || line[1] != ' ' || line[3] != ':') {
            continue;
        }
        const bool own = std::ranges::any_of(
            ownTexts, [&](const std::string& each) { return line.find(each) != std::string::npos; });
        if (!own && line.size() > freeField) {
            line.replace(freeField, freeWidth, freeWidth, '.');
        }
        lines[line.substr(2, 2)] = line;
    }
    return lines;
}

// What older container runtimes and sandboxes answer for calls they do not know or allow:
// each call the survey makes, refused alone, keeps every figure, label and serial, or makes
// only the drives that need it not ready.
TEST_F(MountNamespaceTest, CallsASandboxRefusesKeepEveryFigureOrMakeOnlyTheirDrivesNotReady)
{
    const std::string ext4 = makeDir("ext4");
    {
        const std::string file = path("ext4.img");
        ASSERT_EQ(run("truncate -s 32M " + file
                      + " && mkfs.ext4 -q -F -L REFUSEEXT -U "
                        "4d5e6f7a-0000-4000-8000-000000000004 "
                      + file),
                  0);
        mountAt("-o loop " + file, ext4);
    }
    const std::string btrfs = makeDir("btrfs");
    {
        std::random_device random;
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-000000000005",
                      static_cast<std::uint32_t>(random()) | 0x10000000);
        const std::string file = path("btrfs.img");
        ASSERT_EQ(run("truncate -s 128M " + file + " && mkfs.btrfs -q -f -L refusebtrfs -U " + uuid + " " + file), 0);
        mountAt("-o loop " + file, btrfs);
    }
    // libblkid's cache, left from an earlier volume on the ext4 image's device: it must not
    // stand in for the file system's own label where the kernel's answer is refused.
    mountAt("-t tmpfs -o size=1M kestra-test-run", "/run");
    {
        struct stat node {};
        const std::string device = output("findmnt -no SOURCE " + ext4);
        ASSERT_EQ(stat(device.c_str(), &node), 0) << device;
        std::filesystem::create_directories("/run/blkid");
        std::ofstream("/run/blkid/blkid.tab")
            << "<device DEVNO=\"0x" << std::hex << node.st_rdev << "\" TIME=\"1\" LABEL=\"STALE\" "
            << "UUID=\"1a2b3c4d-0000-4000-8000-000000000001\" TYPE=\"ext4\">" << device << "</device>\n";
    }
    const std::string share = makeDir("share");
    startFuse("share", share, "fsname=host:/export,subtype=sshfs");
    const std::vector<std::string> own{"REFUSEEXT", "refusebtrfs", "host:/export"};
    // LeakSanitizer's end-of-run check starts a thread, which a refused clone would make fatal.
    const auto shown = [&](const std::string& prefix) {
        return driveLines(
            output("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " + prefix + KESTDOS_PROGRAM " /T"),
            own);
    };
    const auto expected = shown("");
    std::string shareLetter;
    for (const auto& [letter, line] : expected) {
        if (line.find("host:/export") != std::string::npos) {
            shareLetter = letter;
        }
    }
    ASSERT_FALSE(shareLetter.empty());
    for (const char* label : {"REFUSEEXT", "refusebtrfs"}) {
        EXPECT_TRUE(std::ranges::any_of(expected, [&](const auto& each) {
            return each.second.find(label) != std::string::npos;
        })) << label;
    }

    const std::string cloneVm = "0&" + std::to_string(CLONE_VM) + "=" + std::to_string(CLONE_VM);
    const std::string withPath = "2&" + std::to_string(O_PATH) + "=" + std::to_string(O_PATH);
    const auto request = [](unsigned long number) { return "1&0xffffffff=" + std::to_string(number); };
    const std::string label = request(FS_IOC_GETFSLABEL);
    const std::string uuid = request(FS_IOC_GETFSUUID);
    const std::string btrfsInfo = request(BTRFS_IOC_FS_INFO);
    const RefusedCall cases[] = {
        {"statx", ENOSYS, "-", false},
        {"statx", EPERM, "-", false},
        {"statx", EACCES, "-", false},
        {"statx", EINVAL, "-", false},
        {"clone", EPERM, cloneVm.c_str(), false},
        {"clone", ENOSYS, cloneVm.c_str(), false},
        {"clone", EPERM, "-", true},
        {"clone", EAGAIN, "-", true},
        {"close_range", EPERM, "-", false},
        {"close_range", ENOSYS, "-", false},
        {"ioctl", EPERM, label.c_str(), false},
        {"ioctl", ENOTTY, label.c_str(), false},
        {"ioctl", EPERM, uuid.c_str(), false},
        {"ioctl", ENOTTY, uuid.c_str(), false},
        {"ioctl", EPERM, btrfsInfo.c_str(), false},
        {"flock", EPERM, "-", false},
        {"flock", ENOSYS, "-", false},
        {"pipe2", EPERM, "-", true},
        {"pipe2", ENOSYS, "-", true},
        {"openat", EPERM, withPath.c_str(), false},
        {"openat", ENOSYS, withPath.c_str(), false},
    };
    for (const RefusedCall& each : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers find out whether memory can be read by writing it to a pipe of their
        // own: without pipe2 they report faults that are not there.
        if (std::string_view(each.call) == "pipe2") {
            continue;
        }
#endif
        SCOPED_TRACE(std::string(each.call) + " " + each.condition + " refused with " + strerrorname_np(each.error));
        const std::string asked = readFileText("statfs-calls");
        const auto lines = shown(std::string(KESTRA_REFUSING " ") + each.call + " " + std::to_string(each.error) + " '"
                                 + each.condition + "' ");
        if (each.shareNotReady) {
            EXPECT_EQ(readFileText("statfs-calls"), asked) << "the share was asked without its bound";
        }
        // A drive that is not ready has no line.
        EXPECT_EQ(lines.size(), expected.size() - (each.shareNotReady ? 1 : 0));
        for (const auto& [letter, line] : expected) {
            if (each.shareNotReady && letter == shareLetter) {
                EXPECT_FALSE(lines.contains(letter)) << lines.at(letter);
            } else if (!lines.contains(letter)) {
                ADD_FAILURE() << "no drive " << letter << ", shown as " << line;
            } else {
                EXPECT_EQ(lines.at(letter), line);
            }
        }
    }
}

// A local volume whose label and serial neither the kernel nor udev tell, on a disk that has
// stopped answering (a loop device over a file that a FUSE server no longer reads): libblkid
// would read the device, and the survey must not wait on it past the bound.
TEST_F(MountNamespaceTest, VolumeOnADiskThatStoppedAnsweringIsAskedWithinTheBound)
{
    const std::string image = path("stall.img");
    ASSERT_EQ(run("truncate -s 32M " + image + " && mkfs.ext4 -q -F -L STALLED " + image), 0);
    const std::string served = makeDir("served");
    startFuse("image", served, "fsname=kestra-disk,subtype=kestradisk", "stall.img");
    const std::string loop = output("losetup --find --show --read-only " + served + "/disk.img");
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    const std::string target = makeDir("stalled");
    mountAt("-o ro " + loop, target);
    mountAt("-t tmpfs -o size=1M kestra-test-run", "/run");
    std::ofstream(image + "-stall") << "stop\n";

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t program = fork();
    ASSERT_NE(program, -1);
    if (program == 0) {
        close(report[0]);
        scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
        for (unsigned long request :
             {static_cast<unsigned long>(FS_IOC_GETFSLABEL), static_cast<unsigned long>(FS_IOC_GETFSUUID)}) {
            const scmp_arg_cmp isRequest{1, SCMP_CMP_EQ, request, 0};
            seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 1, isRequest);
        }
        std::string text = "no seccomp";
        if (seccomp_load(filter) == 0) {
            const auto start = std::chrono::steady_clock::now();
            auto model = makeLinuxDriveModel();
            model->refresh();
            auto index = indexOf(*model, target);
            HostVolume volume;
            HostAllocation allocation;
            const int result = index ? model->volume(*index, volume) : -1;
            const int figures = index ? model->allocation(*index, allocation) : -1;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                    - start);
            text = std::to_string(result) + " " + std::to_string(figures) + " " + std::to_string(took.count());
        }
        if (write(report[1], text.data(), text.size()) < 0) {
            _exit(1);
        }
        _exit(0);
    }
    close(report[1]);
    // A guard against a program held for good, not a measure.
    pollfd answered{report[0], POLLIN, 0};
    const bool ended = poll(&answered, 1, 20000) == 1;
    std::string text;
    if (ended) {
        text = readToEnd(report[0]);
    } else {
        close(report[0]);
    }
    // The stopped disk answers with errors once its server has gone: whatever waits on it ends.
    stopServers();
    waitpid(program, nullptr, 0);
    ASSERT_TRUE(ended) << "the survey waited on the stopped disk";
    std::istringstream answer(text);
    int result = -1;
    int figures = -1;
    long took = -1;
    answer >> result >> figures >> took;
    // Nothing else knows its label or serial: the volume has none to show, and its figures stand.
    EXPECT_EQ(result, ENODATA) << text;
    EXPECT_EQ(figures, 0) << text;
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 3500) << "the stopped disk held the survey past its bound";
}

// kestdos /T as an ordinary user (nobody), as most users run it. The build may lie under a
// folder nobody cannot enter (a home of mode 0700): nobody runs a copy in folder, which it can.
std::string reportAsOrdinaryUser(const std::string& folder)
{
    const std::string program = folder + "/kestdos";
    if (!std::filesystem::exists(program)) {
        std::filesystem::copy_file(KESTDOS_PROGRAM, program);
        std::filesystem::permissions(program, std::filesystem::perms(0755));
    }
    return output("setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR " + program + " /T");
}

TEST_F(MountNamespaceTest, OrdinaryUserSeesLabelsAndSerials)
{
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ImageCase cases[] = {
        {"btrfs", "128M", "mkfs.btrfs -q -f -L userbtrfs -U ", "userbtrfs", 0},
        {"ext4", "32M", "mkfs.ext4 -q -F -L userext4 -U ", "userext4", 0},
        {"xfs", "300M", "mkfs.xfs -q -f -L userxfs -m uuid=", "userxfs", 0},
    };
    // UUIDs of this run's own: a btrfs with the UUID of one that a test running alongside
    // has mounted gets a temporary one from the kernel, with no serial to show.
    std::random_device random;
    for (ImageCase& image : cases) {
        image.serial = static_cast<std::uint32_t>(random()) | 0x10000000;
    }
    for (const ImageCase& image : cases) {
        const std::string file = path(std::string(image.fsType) + ".img");
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-000000000001", image.serial);
        ASSERT_EQ(run(std::string("truncate -s ") + image.size + " " + file + " && " + image.mkfs + uuid + " " + file),
                  0);
        const std::string target = makeDir(image.fsType);
        mountAt("-o loop " + file, target);
    }
    const std::string report = reportAsOrdinaryUser(dir_);
    for (const ImageCase& image : cases) {
        SCOPED_TRACE(image.fsType);
        std::istringstream lines(report);
        std::string line;
        std::string found;
        while (std::getline(lines, line)) {
            if (line.find(image.label) != std::string::npos) {
                found = line;
            }
        }
        ASSERT_FALSE(found.empty()) << report;
        char serial[16];
        std::snprintf(serial, sizeof serial, "%04X:%04X", image.serial >> 16, image.serial & 0xFFFF);
        EXPECT_NE(found.find(std::string("Ser.# ") + serial), std::string::npos) << found;
    }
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

// kestdos /J with the document read back by python3's json against the schema and by jq: exit
// status, the time it took in milliseconds, and a line per drive (letter, state, mount point's
// bytes in hex) from the check; empty lines when the document does not hold.
struct DocumentRun {
    int exitStatus = -1;
    long took = 0;
    std::string drives;
    bool jqReads = false;
};

DocumentRun documentRun(const std::string& folder)
{
    const std::string document = folder + "/survey.json";
    DocumentRun result;
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((KESTDOS_PROGRAM " /J >" + document).c_str());
    result.took = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.drives = output("python3 " KESTRA_CHECK_SURVEY " " KESTRA_SCHEMA " " + document);
    result.jqReads = run("jq -e '.drives | length > 0' " + document) == 0;
    return result;
}

// The check's line of the drive mounted at target; empty when none is.
std::string driveLineOf(const std::string& drives, const std::string& target)
{
    std::string hex;
    for (const unsigned char c : target) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    std::istringstream lines(drives);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.ends_with(" " + hex)) {
            return line;
        }
    }
    return {};
}

// The survey for scripts never waits for a dead share beyond the bound, and says why the share
// is not ready: timed out, then, while that query waits, still waiting.
TEST_F(MountNamespaceTest, DocumentEndsWithinTheBoundWithTheDeadShareTimedOut)
{
    std::string queries;
    std::string target;
    ASSERT_NO_FATAL_FAILURE(startDeadShare(queries, target));
    const DocumentRun first = documentRun(dir_);
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_TRUE(first.jqReads);
    // The bound is 2 s; the slack is for a loaded machine, not for a longer bound.
    EXPECT_LT(first.took, 3500);
    const std::string line = driveLineOf(first.drives, target);
    EXPECT_NE(line.find(" timed_out "), std::string::npos) << first.drives;
    const DocumentRun again = documentRun(dir_);
    EXPECT_NE(driveLineOf(again.drives, target).find(" still_waiting "), std::string::npos) << again.drives;
    stopServersAndAwaitTheirQueries(queries);
}

// Mount points named as hostile names come: control characters, escape sequences, bidirectional
// overrides, bytes that are no UTF-8. The document stays printable ASCII that both parsers read;
// a name of UTF-8 reads back as its own bytes, any other with U+FFFD in place of what is not.
TEST_F(MountNamespaceTest, HostileMountPointsReachTheDocumentEscaped)
{
    struct NameCase {
        std::string name;
        bool utf8;
    };
    const NameCase names[] = {
        {"a\tb\nc\x7f"
         "d",
         true},
        {"\x1b]0;owned\x07\x1b[2J", true},
        {"M\xc3\xbcll \xe2\x82\xac", true},
        {"a\x9b"
         "2Jb",
         false},
        {"a\xc2\x9b"
         "2Jb",
         true},
        {"M\xfcll", false},
        {"a\xc0\xaf"
         "b",
         false},
        {"ab\xe2\x82", false},
        {"evil\xe2\x80\xaetxt.exe", true},
        {std::string(20, '\x80'), false},
        {std::string(250, 'x'), true},
    };
    std::vector<std::string> targets;
    for (const NameCase& each : names) {
        targets.push_back(makeDir(each.name));
        ASSERT_NO_FATAL_FAILURE(startFuse("share", targets.back(), "fsname=host:/export,subtype=sshfs",
                                          "calls-" + std::to_string(targets.size())));
    }
    const DocumentRun document = documentRun(dir_);
    EXPECT_EQ(document.exitStatus, 0);
    EXPECT_TRUE(document.jqReads);
    ASSERT_FALSE(document.drives.empty()) << "the document does not hold";
    std::size_t notUtf8 = 0;
    for (std::size_t at = 0; at < targets.size(); ++at) {
        if (names[at].utf8) {
            EXPECT_NE(driveLineOf(document.drives, targets[at]), "") << at << "\n" << document.drives;
        } else {
            ++notUtf8;
        }
    }
    // Each other name is found as the folder, then the name with replacements, and no control.
    std::size_t replaced = 0;
    std::istringstream lines(document.drives);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string hex = line.substr(line.rfind(' ') + 1);
        std::string text;
        for (std::size_t digit = 0; digit + 1 < hex.size(); digit += 2) {
            text += static_cast<char>(std::stoi(hex.substr(digit, 2), nullptr, 16));
        }
        if (text.starts_with(dir_ + "/") && text.find("\xef\xbf\xbd") != std::string::npos) {
            ++replaced;
            EXPECT_EQ(std::ranges::count_if(text, [](unsigned char c) { return c < 0x20 || c == 0x7f; }), 0) << line;
        }
    }
    EXPECT_EQ(replaced, notUtf8) << document.drives;
}

TEST_F(MountNamespaceTest, MountPointLongerThanPathMaxIsStillADrive)
{
    std::string target = dir_;
    // Each step adds 201 bytes. From the 25 bytes of the temporary folder's name, 21 steps give
    // 4246, past the 4096 of PATH_MAX.
    while (target.size() <= PATH_MAX) {
        target += "/" + std::string(200, 'd');
    }
    // Made a folder at a time: no call takes the whole path.
    {
        // Kept to find the way back: the working directory belongs to the whole process, and later
        // steps may depend on it.
        const int start = open(".", O_PATH | O_DIRECTORY);
        ASSERT_EQ(chdir("/"), 0);
        for (const auto& part : std::filesystem::path(target).relative_path()) {
            // The first folders on the way exist already and mkdir fails for them; the chdir that
            // follows is the real check.
            mkdir(part.c_str(), 0755);
            ASSERT_EQ(chdir(part.c_str()), 0) << part;
        }
        ASSERT_EQ(fchdir(start), 0);
        close(start);
    }
    // mount(8) cannot name it: mount and unmount from within its parent folder.
    const std::string parent = target.substr(0, target.rfind('/'));
    const std::string leaf = target.substr(target.rfind('/') + 1);
    // Runs action with the parent folder as working directory. A failed step leaves done false,
    // which skips the remaining steps and the action, while the return to the starting folder is
    // tried in any case.
    auto inParent = [&](auto action) {
        const int start = open(".", O_PATH | O_DIRECTORY);
        bool done = chdir("/") == 0;
        for (const auto& part : std::filesystem::path(parent).relative_path()) {
            done = done && chdir(part.c_str()) == 0;
        }
        done = done && action();
        return fchdir(start) == 0 && close(start) == 0 && done;
    };
    const std::string file = path("long.img");
    ASSERT_EQ(run("truncate -s 32M " + file + " && mkfs.ext4 -q -F -L LONGPATH " + file), 0);
    const std::string loop = output("losetup --find --show " + file);
    ASSERT_TRUE(loop.starts_with("/dev/loop")) << loop;
    loops_.push_back(loop);
    // Mounted by its bare name and not entered in the list of mounts, since TearDown could not
    // unmount it by its full path. The test unmounts it below in the same way.
    ASSERT_TRUE(inParent([&] { return ::mount(loop.c_str(), leaf.c_str(), "ext4", 0, nullptr) == 0; }));

    auto model = makeLinuxDriveModel();
    model->refresh();
    // The shown mount point is cut to its field: the drive is found by its source.
    std::optional<unsigned> index;
    for (unsigned each = 2; each <= 25; ++each) {
        if (model->drive(each) != nullptr && model->drive(each)->source == loop) {
            index = each;
        }
    }
    EXPECT_TRUE(index) << "the mount point of " << target.size() << " bytes got no letter";
    if (index) {
        HostAllocation allocation;
        EXPECT_EQ(model->allocation(*index, allocation), 0);
        EXPECT_GT(allocation.totalUnits, 0u);
        HostVolume volume;
        EXPECT_EQ(model->volume(*index, volume), 0);
        EXPECT_EQ(volume.label, "LONGPATH");
    }
    model.reset();
    EXPECT_TRUE(inParent([&] { return umount2(leaf.c_str(), MNT_DETACH) == 0; }));
    // rm goes down folder by folder, so it can remove a tree whose full path no single call
    // accepts. It must follow the unmount, or it would delete the volume's contents.
    run("rm -rf " + dir_ + "/" + std::string(200, 'd'));
}

} // namespace
} // namespace kestra::linuxos
