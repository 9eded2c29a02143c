/*
 * Checks how mounts get drive letters from C: to Z: and how they keep them from one survey to the
 * next. Mountinfo text, from fixture files or written in the tests, is parsed and handed to
 * assignLetters, together with the letters of the survey before where there was one. Most results
 * are rendered as text and compared as a whole, so a missing, extra or misplaced drive shows.
 * Further tests look at the limit of 24 letters, at the choice of C: when the root mount is given,
 * and at LetterTable holding the same values as the records it was built from.
 */
#include "platform/linux/mounts/DriveLetters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/sysmacros.h>

namespace kestra::linuxos {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(KESTRA_FIXTURES) + "/mountinfo/" + name, std::ios::binary);
    // EXPECT, because a fatal assertion cannot be used in a function that returns a value. After a
    // failure here the text is empty and the caller goes on with it.
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One line per lettered drive, as the model shows it: "D: R cifs //nas/share on /mnt/smb".
std::string render(const DriveLetters& letters)
{
    std::string out;
    for (std::size_t slot = 0; slot < letters.size(); ++slot) {
        // A letter without a drive prints no line but still counts, so a gap such as C:, D:, F:
        // stays visible.
        if (!letters[slot]) {
            continue;
        }
        HostDrive shown = hostDriveOf(*letters[slot]);
        // Slot 0 is C:, so slot 3 prints F: and slot 23 prints Z:.
        out += static_cast<char>('C' + slot);
        // The question mark stands for an attach value other than remote and local; no expected
        // text has it in this place.
        out += shown.attach == Attach::remote ? ": R " : shown.attach == Attach::local ? ": L " : ": ? ";
        out += shown.fsType + " " + shown.source + " on " + shown.mountPoint + "\n";
    }
    return out;
}

// The two lists run in parallel: expected[i] is the full rendering after surveys[i], an empty
// string when no drive has a letter.
struct LetterCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<const char*> surveys;  // one mountinfo text per survey, in order
    std::vector<const char*> expected; // the letters after each survey
};

class AssignLettersTest : public ::testing::TestWithParam<LetterCase> {};

TEST_P(AssignLettersTest, LettersFollowTheMountTable)
{
    // Lives across the loop: each survey receives the letters that the one before it returned, and
    // the first starts with none.
    DriveLetters letters;
    // The loop indexes both lists by the same number, so unequal lengths must stop the test first.
    ASSERT_EQ(GetParam().surveys.size(), GetParam().expected.size());
    for (std::size_t survey = 0; survey < GetParam().surveys.size(); ++survey) {
        SCOPED_TRACE(GetParam().surveys[survey]);
        letters = assignLetters(parseMountInfo(fixture(GetParam().surveys[survey])), letters);
        EXPECT_EQ(render(letters), GetParam().expected[survey]);
    }
}

// Two cases read survey-2.txt with different pasts. Straight after survey-1.txt, /dev/sdb1 keeps
// D: and /dev/sdd1 keeps F:, with E: free until /dev/sde1 takes it in the third survey. After an
// empty table nothing is remembered, and the same text gives D: to /dev/sdd1 and E: to /dev/sdb1.
// A letter can outlive its mount point, as D: goes from /a to /a-bind, but a loop device at
// another mount point is a new drive: /dev/loop1 had E: and now takes D:, the first free letter.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AssignLettersTest,
    ::testing::Values(LetterCase{"PseudoMemoryAndDesktopFileSystemsGetNoLetter",
                                 {"desktop.txt"},
                                 {"C: L ext4 /dev/nvme0n1p2 on /\n"
                                  "D: L ext4 /dev/nvme0n1p3 on /home\n"
                                  "E: L vfat /dev/nvme0n1p1 on /boot/efi\n"
                                  "F: L exfat /dev/sdb1 on /media/user/USBSTICK\n"}},
                      LetterCase{"EscapedBlanksAndControlCharacters",
                                 {"escaped-names.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/sdb1 on /media/user/My Disk\n"
                                  "E: L ext4 /dev/sdc1 on /media/user/tab?and\\back\n"
                                  "F: R cifs //nas/My Music on /mnt/share point\n"}},
                      LetterCase{"BindMountsKeepTheFirstMountsLetter",
                                 {"bind-mounts.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/sdb1 on /data\n"
                                  "E: L xfs /dev/sdc1 on /backup\n"}},
                      LetterCase{"BtrfsSubvolumesShareOneLetter",
                                 {"btrfs-subvolumes.txt"},
                                 {"C: L btrfs /dev/nvme0n1p2 on /\n"
                                  "D: L btrfs /dev/sda1 on /data\n"}},
                      LetterCase{"OverlayRootIsDriveCOtherOverlaysAreNot",
                                 {"overlay-root.txt"},
                                 {"C: L overlay overlay on /\n"
                                  "D: L ext4 /dev/nvme0n1p2 on /etc/resolv.conf\n"
                                  "E: L ext4 /dev/nvme0n1p3 on /app/data\n"}},
                      LetterCase{"SoftwareImagesGetNoLetter",
                                 {"snaps.txt"},
                                 {"C: L ext4 /dev/sda1 on /\n"
                                  "D: L ext4 /dev/sda2 on /var/data\n"}},
                      LetterCase{"RemoteByTypeAndBySourceForm",
                                 {"remote.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: R nfs4 fileserver:/export/home on /mnt/nfs\n"
                                  "E: R cifs //nas/share on /mnt/smb\n"
                                  "F: R fuse.sshfs user@host:/home/user on /mnt/ssh\n"
                                  "G: R ceph 10.0.0.1:6789:/ on /mnt/ceph\n"
                                  "H: R fuse.rclone gdrive:Backup on /mnt/gdrive\n"
                                  "I: R 9p hostshare on /mnt/vmshare\n"
                                  "J: L ext4 /dev/disk/by-path/pci-0000:00:1f.2-ata-1-part1 on /mnt/bypath\n"
                                  "K: R smbfs //oldnas/public on /mnt/samba-old\n"
                                  "L: R nfs [fd00::1]:/srv on /mnt/v6\n"
                                  "M: L fuse.mergerfs pool on /mnt/mergerfs\n"}},
                      LetterCase{"AutofsNeverButWhatItMounted",
                                 {"autofs.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: R nfs4 fileserver:/media on /media/nfs\n"
                                  "E: R nfs4 fileserver:/export on /net/fileserver/export\n"}},
                      LetterCase{"MountsHiddenUnderALaterMountAreAbsent",
                                 {"covered.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L xfs /dev/sdc1 on /mnt/disk\n"
                                  "E: L ext4 /dev/sdd1 on /mnt/other\n"}},
                      LetterCase{"DamagedLinesAreLeftOut",
                                 {"damaged.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L xfs /dev/sdc1 on /backup\n"}},
                      LetterCase{"MountsComingAndGoing",
                                 {"survey-1.txt", "survey-2.txt", "survey-3.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/sdb1 on /a\n"
                                  "E: L ext4 /dev/sdc1 on /b\n"
                                  "F: L xfs /dev/sdd1 on /c\n",
                                  // /b went away: E: has no drive; /a's file system lives on in its bind mount.
                                  "C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/sdb1 on /a-bind\n"
                                  "F: L xfs /dev/sdd1 on /c\n",
                                  "C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/sdb1 on /a-bind\n"
                                  "E: L ext4 /dev/sde1 on /d\n"
                                  "F: L xfs /dev/sdd1 on /c\n"
                                  "G: R nfs4 server:/e on /e\n"}},
                      LetterCase{"ReusedLoopDeviceAtAnotherMountPointIsANewDrive",
                                 {"loop-reused-1.txt", "loop-reused-2.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/loop0 on /mnt/one\n"
                                  "E: L ext4 /dev/loop1 on /mnt/two\n"
                                  "F: L ext4 /dev/loop2 on /mnt/stays\n",
                                  // Another image on the freed /dev/loop1 has its device number, type and source.
                                  "C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/loop1 on /mnt/three\n"
                                  "F: L ext4 /dev/loop2 on /mnt/stays\n"}},
                      LetterCase{"EmptyTableFreesEveryLetter",
                                 {"survey-1.txt", "empty.txt", "survey-2.txt"},
                                 {"C: L ext4 /dev/sda2 on /\n"
                                  "D: L ext4 /dev/sdb1 on /a\n"
                                  "E: L ext4 /dev/sdc1 on /b\n"
                                  "F: L xfs /dev/sdd1 on /c\n",
                                  "",
                                  "C: L ext4 /dev/sda2 on /\n"
                                  "D: L xfs /dev/sdd1 on /c\n"
                                  "E: L ext4 /dev/sdb1 on /a-bind\n"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AssignLetters, AtMost24LettersAndFreedLettersGoToWaitingMounts)
{
    DriveLetters letters = assignLetters(parseMountInfo(fixture("many-mounts.txt")), DriveLetters{});
    // C: is not checked here. From D: on, the number in the mount point equals the slot: slot 9
    // holds /mnt/m09, slot 10 holds /mnt/m10.
    for (std::size_t slot = 1; slot < driveCount; ++slot) {
        // Fatal, because the next line dereferences the slot.
        ASSERT_TRUE(letters[slot]) << slot;
        EXPECT_EQ(letters[slot]->target, "/mnt/m" + std::string(slot < 10 ? "0" : "") + std::to_string(slot));
    }

    // m05 (H:) and m12 (O:) go away: the first two mounts that had no letter take them.
    letters = assignLetters(parseMountInfo(fixture("many-mounts-fewer.txt")), letters);
    // Subtracting C gives the slot: H is 5 and O is 12, the numbers of the mounts that left. G:
    // and Z: show that mounts which stayed did not move up into the gaps.
    EXPECT_EQ(letters['H' - 'C']->target, "/mnt/m24");
    EXPECT_EQ(letters['O' - 'C']->target, "/mnt/m25");
    EXPECT_EQ(letters['G' - 'C']->target, "/mnt/m04");
    EXPECT_EQ(letters['Z' - 'C']->target, "/mnt/m23");
}

TEST(LetterTable, KeepsEveryMountsNumbersAndTexts)
{
    // Enough texts for several blocks, one of them longer than a block.
    std::string text;
    // Each mount names the one before it as its parent, so id and parentId differ in every record
    // and a mix-up shows. Types alternate, and every third source is empty: i = 0 gives nfs4
    // followed by two blanks and rw.
    for (int i = 0; i < 3000; ++i) {
        const std::string target = i == 1500 ? "/mnt/" + std::string(70000, 'x') : "/mnt/t" + std::to_string(i);
        text += std::to_string(100 + i) + " " + std::to_string(99 + i) + " 0:" + std::to_string(i) + " / " + target
            + " rw - " + (i % 2 ? "tmpfs" : "nfs4") + " " + (i % 3 ? "none" : "") + " rw\n";
    }
    const MountTable records = parseMountInfo(text);
    const LetterTable table(records);
    // The records are the yardstick for the loop below, so their number is checked against the
    // text first; lines lost in parsing would be missing from both sides and go unseen.
    ASSERT_EQ(records.size(), 3000u);
    ASSERT_EQ(table.size(), records.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, records[i].id);
        EXPECT_EQ(table[i].parentId, records[i].parentId);
        EXPECT_EQ(table[i].devno, records[i].devno);
        EXPECT_EQ(table[i].target, records[i].target);
        EXPECT_EQ(table[i].fsType, records[i].fsType);
        EXPECT_EQ(table[i].source, records[i].source);
    }
}

TEST(AssignLetters, ReusedDeviceNumberOfAnotherFileSystemIsANewDrive)
{
    // The nfs4 mount comes before /dev/sdb1, so they get D: and E:.
    const std::string before = "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                               "30 21 0:50 / /mnt/a rw - nfs4 one:/a rw\n"
                               "31 21 8:17 / /mnt/b rw - ext4 /dev/sdb1 rw\n";
    // Device number 0:50 comes back with another type, source and mount point, and its line now
    // stands after that of /dev/sdb1.
    const std::string after = "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                              "31 21 8:17 / /mnt/b rw - ext4 /dev/sdb1 rw\n"
                              "32 21 0:50 / /mnt/c rw - fuse.sshfs two:/c rw\n";
    DriveLetters letters = assignLetters(parseMountInfo(before), DriveLetters{});
    letters = assignLetters(parseMountInfo(after), letters);
    // /dev/sdb1 keeps E: although its line is now the first below the root; a fresh assignment in
    // table order would give it D:. The sshfs mount gets D:, which one:/a left free.
    EXPECT_EQ(render(letters),
              "C: L ext4 /dev/sda2 on /\n"
              "D: R fuse.sshfs two:/c on /mnt/c\n"
              "E: L ext4 /dev/sdb1 on /mnt/b\n");
}

} // namespace
} // namespace kestra::linuxos

namespace kestra::linuxos {
namespace {

struct RootCase {
    const char* name;
    const char* table;
    // Mount ID and device number of the root, with 0 for an ID that is not known; nullopt when
    // nothing is known about the root.
    std::optional<RootMount> root;
    const char* expected;
};

class RootLetterTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootLetterTest, CIsTheMountThatHoldsTheRoot)
{
    // No earlier letters are passed, so the result depends on the table and the root alone.
    EXPECT_EQ(render(assignLetters(parseMountInfo(GetParam().table), {}, GetParam().root)), GetParam().expected);
}

// A chroot sees only the mounts below its root; /proc, bound in, gets no letter.
constexpr const char* chrootTable = "40 30 0:21 / /proc rw - proc proc rw\n";
// The cases name these mounts by ID and device number: 28 with 254:0 and 35 with 8:17.
constexpr const char* plainTable = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                   "35 28 8:17 / /srv/data rw - xfs /dev/sdb1 rw\n";
// The root's volume is mounted before it elsewhere: only its mount ID tells which mount is "/".
constexpr const char* sharedDeviceTable = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                          "30 28 8:17 /exports /export rw - xfs /dev/sdb1 rw\n"
                                          "35 28 8:17 / /srv/data rw - xfs /dev/sdb1 rw\n";

// With root 35, C: goes to /srv/data, shown under the mount point the table gives it, and the
// mount on / moves to D:. In sharedDeviceTable mount 30 has device 8:17 too and comes first, so
// the device number alone would lead to /export; ID 35 decides, and /export gets no second letter
// for the same volume. chrootTable has no mount 28, so C: has only the mount point /, and with
// type and source empty three blanks stand between L and on.
INSTANTIATE_TEST_SUITE_P(Roots, RootLetterTest,
                         ::testing::Values(RootCase{"RootOnSlashByItsId", plainTable, RootMount{28, makedev(254, 0)},
                                                    "C: L ext4 /dev/vda on /\nD: L xfs /dev/sdb1 on /srv/data\n"},
                                           RootCase{"RootOnSlashWithoutAnId", plainTable, RootMount{0, makedev(254, 0)},
                                                    "C: L ext4 /dev/vda on /\nD: L xfs /dev/sdb1 on /srv/data\n"},
                                           RootCase{"ChrootIntoAMountedVolume", plainTable,
                                                    RootMount{35, makedev(8, 17)},
                                                    "C: L xfs /dev/sdb1 on /srv/data\nD: L ext4 /dev/vda on /\n"},
                                           RootCase{"ChrootWhereAnEarlierMountHasTheRootsDevice", sharedDeviceTable,
                                                    RootMount{35, makedev(8, 17)},
                                                    "C: L xfs /dev/sdb1 on /srv/data\nD: L ext4 /dev/vda on /\n"},
                                           RootCase{"ChrootOfAPlainFolderIsSlashOfNoKnownType", chrootTable,
                                                    RootMount{28, makedev(254, 0)}, "C: L   on /\n"},
                                           RootCase{"NoRootKnownKeepsTheMountOnSlash", plainTable, std::nullopt,
                                                    "C: L ext4 /dev/vda on /\nD: L xfs /dev/sdb1 on /srv/data\n"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace kestra::linuxos
