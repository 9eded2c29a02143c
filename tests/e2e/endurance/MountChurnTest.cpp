/*
 * Toggles loop-mounted ext4 volumes at random over many rounds and checks after each survey which
 * drive letter each volume shows. One survey object serves all rounds, so what it carries from one
 * survey to the next is under test. Each round flips one or two mounts, surveys, then compares the
 * letters found by label with those noted the round before. The private mount namespace has to be
 * entered before the first mount.
 */
#include "app/StoredTables.h"
#include "platform/cp/LinuxControlProgram.h"
#include "report/ByteMath.h"
#include "survey/Totals.h"
#include "survey/WindowedSurvey.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/SystemProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kestra {
namespace {

constexpr int volumeCount = 4;
constexpr int rounds = 200;
// Zero, so that the value-initialized array of letters starts with no volume holding one.
constexpr char noLetter = 0;

// True only for exit status 0; a shell that cannot be started counts as failure too.
bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Small ext4 volumes, each told apart by its label, mounted and unmounted on their own
// mount points.
class Volumes {
public:
    ~Volumes()
    {
        // Unmounting comes first: rm -r would otherwise descend into volumes still mounted.
        for (int volume = 0; volume < volumeCount; ++volume) {
            if (mounted[volume]) {
                run("umount " + mountPoint(volume));
            }
        }
        if (!directory_.empty()) {
            run("rm -r " + directory_);
        }
    }

    // An empty text when they are made, else why they cannot be.
    std::string make()
    {
        // A writable array, since mkdtemp puts the name it made in place of the X's.
        char directory[] = "/tmp/kestra-churn-XXXXXX";
        if (mkdtemp(directory) == nullptr) {
            return std::strerror(errno);
        }
        // Kept before the steps that can fail, so the destructor also removes a half-made set.
        directory_ = directory;
        const std::string mkfs = testing::systemProgram("mkfs.ext4");
        if (mkfs.empty()) {
            return testing::notInstalled("mkfs.ext4");
        }
        for (int volume = 0; volume < volumeCount; ++volume) {
            const std::string image = directory_ + "/" + label(volume) + ".img";
            if (!run("mkdir " + mountPoint(volume)) || !run("truncate -s 8M " + image)
                || !run(mkfs + " -q -F -L " + label(volume) + " " + image)) {
                return "the volume " + label(volume) + " cannot be made in " + directory_;
            }
        }
        return {};
    }

    bool mount(int volume)
    {
        mounted[volume] = run("mount -o loop " + directory_ + "/" + label(volume) + ".img " + mountPoint(volume));
        return mounted[volume];
    }

    bool unmount(int volume)
    {
        // A volume whose umount fails stays marked as mounted, and the destructor tries it again.
        mounted[volume] = !run("umount " + mountPoint(volume));
        return !mounted[volume];
    }

    static std::string label(int volume) { return "CHURN" + std::to_string(volume); }

    std::array<bool, volumeCount> mounted{};

private:
    std::string mountPoint(int volume) const { return directory_ + "/mnt" + std::to_string(volume); }

    std::string directory_;
};

// The letter whose label line names the volume, or noLetter; fails when two letters do.
char letterOf(const WindowedSurvey& survey, int volume)
{
    const std::string label = Volumes::label(volume);
    char found = noLetter;
    for (const DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
        // The blank after the label must match too, or CHURN1 would also match a label such as
        // CHURN10.
        if (record->valid == 1 && std::strncmp(record->labelLine, label.c_str(), label.size()) == 0
            && record->labelLine[label.size()] == ' ') {
            EXPECT_EQ(found, noLetter) << label << " shows at two letters";
            found = record->letter;
        }
    }
    return found;
}

// The letter must be one the list holds, for the walk ends only at a match. The test passes
// letters found in an earlier round.
const DriveRecord& recordOf(const WindowedSurvey& survey, char letter)
{
    const DriveRecord* record = survey.firstRecord;
    while (record->letter != letter) {
        record = record->next;
    }
    return *record;
}

// Surveys of this machine's drive model while volumes are mounted and unmounted between
// them, in a mount namespace of the test's own.
TEST(MountChurn, LettersFollowMountsThatComeAndGo)
{
    if (const std::string why = testing::enterPrivateMountNamespace(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    Volumes volumes;
    if (const std::string problem = volumes.make(); !problem.empty()) {
        FAIL() << problem;
    }
    // Tried once ahead of the rounds, so a machine that cannot mount images skips the test; it
    // also gives round 0 a volume to show.
    if (!volumes.mount(0)) {
        GTEST_SKIP() << "no loop device to mount an image on";
    }

    auto table = std::make_unique<MessageTable>(windowedStoredTable);
    WindowedSurvey survey(*table);
    const ByteMath math;
    std::unique_ptr<ControlProgram> system = makeControlProgram();
    std::array<char, volumeCount> letters{};
    // A fixed seed gives the same order of mounts and unmounts in every run, so a failing round
    // can be repeated.
    std::mt19937 random(20261222);
    int changes = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A copy, taken before the toggles below change the flags.
        const std::array<bool, volumeCount> before = volumes.mounted;
        if (round > 0) {
            // One or two volumes change each round, never the same one twice: a volume
            // mounted again may come back on another loop device, as another file system.
            const auto first = static_cast<int>(random() % volumeCount);
            std::vector<int> changed{first};
            if (random() % 2 == 0) {
                // The step from first is 1 to 3, so modulo 4 it never lands on first again: first
                // 3 with step 2 gives volume 1.
                changed.push_back((first + 1 + static_cast<int>(random() % (volumeCount - 1))) % volumeCount);
            }
            for (const int volume : changed) {
                ASSERT_TRUE(volumes.mounted[volume] ? volumes.unmount(volume) : volumes.mount(volume));
                ++changes;
            }
        }
        survey.surveyDrives(*system);
        computeTotals(math, survey);

        for (int volume = 0; volume < volumeCount; ++volume) {
            SCOPED_TRACE(Volumes::label(volume));
            const char letter = letterOf(survey, volume);
            // Mounted before and after means untouched, as no volume is toggled twice in a round.
            // Round 0 is left out: volume 0 is mounted by then but has no earlier letter to keep.
            const bool stayed = round > 0 && before[volume] && volumes.mounted[volume];
            if (!volumes.mounted[volume]) {
                EXPECT_EQ(letter, noLetter) << "an unmounted volume shows no drive";
                // Its old letter holds no drive unless a newly mounted volume took it.
                if (letters[volume] != noLetter) {
                    const DriveRecord& old = recordOf(survey, letters[volume]);
                    bool taken = false;
                    for (int other = 0; other < volumeCount; ++other) {
                        taken = taken || (volumes.mounted[other] && letterOf(survey, other) == letters[volume]);
                    }
                    EXPECT_TRUE(taken || old.valid == 0) << "the letter of a volume that went away is not valid";
                }
                // Forgotten, so the check of the old letter runs just once after an unmount.
                letters[volume] = noLetter;
                continue;
            }
            ASSERT_NE(letter, noLetter) << "a mounted volume shows at a letter";
            if (stayed) {
                EXPECT_EQ(letter, letters[volume]) << "a volume that stays keeps its letter";
            } else {
                // Relies on the list being in ascending letter order; it stops at the volume's own
                // record at the latest, which letterOf found in this same list.
                for (const DriveRecord* record = survey.firstRecord; record->letter < letter; record = record->next) {
                    EXPECT_NE(record->attachType, ' ')
                        << "a new volume takes the lowest free letter, but " << record->letter << ": is free";
                }
            }
            letters[volume] = letter;
        }
    }
    // Records added or lost over the rounds would show as another count.
    int records = 0;
    for (const DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
        ++records;
    }
    EXPECT_EQ(records, 24);
    // Every round but the first toggles at least one volume: 199 changes or more.
    EXPECT_GE(changes, rounds - 1);
}

} // namespace
} // namespace kestra
