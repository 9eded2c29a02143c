/*
 * Checks that the open main dialog follows real mounts and unmounts on this machine without a
 * press of Refresh. The fixture enters a private mount namespace, makes a small ext4 image and
 * runs the dialog on a host that counts its surveys; the tests then change the mount table and
 * watch the list or the count. The waits go through Qt's event loop, so the dialog keeps working
 * while a test waits. Where the private namespace cannot be had, the tests are skipped.
 */
#include "platform/cp/LinuxControlProgram.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/ShownDialog.h"
#include "tests/ui/WindowedHarness.h"

#include <QElapsedTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kestra::testing {
namespace {

using namespace pm;

// This machine's own drives, counting the surveys.
class CountedHost final : public ControlProgram, public MountPointLookup {
public:
    int surveys = 0;

    void startSurvey() override
    {
        // Counts each survey as it is asked for, whether or not it succeeds; the other calls are
        // passed on without being counted.
        ++surveys;
        host_->startSurvey();
    }
    APIRET DosError(ULONG error) override { return host_->DosError(error); }
    APIRET DosQueryFSAttach(PCSZ device, ULONG ordinal, ULONG level, PFSQBUFFER2 reply, PULONG length) override
    {
        return host_->DosQueryFSAttach(device, ordinal, level, reply, length);
    }
    APIRET DosQueryFSInfo(ULONG disknum, ULONG level, PVOID buffer, ULONG size) override
    {
        return host_->DosQueryFSInfo(disknum, level, buffer, size);
    }
    APIRET DosDevIOCtl(HFILE file, ULONG category, ULONG function, PVOID params, ULONG paramsMax, PULONG paramsLength,
                       PVOID data, ULONG dataMax, PULONG dataLength) override
    {
        return host_->DosDevIOCtl(file, category, function, params, paramsMax, paramsLength, data, dataMax, dataLength);
    }
    std::string surveyFailure() const override { return host_->surveyFailure(); }
    std::string mountPoint(char letter) const override { return host_->mountPoint(letter); }
    std::string fileSystemType(char letter) const override { return host_->fileSystemType(letter); }

private:
    std::unique_ptr<LinuxControlProgram> host_ = makeControlProgram();
};

// Runs the command through the shell with its output discarded. It gives true only for exit status
// 0, so a command that cannot be started counts as failed too.
bool quietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The main dialog on this machine's drives, in a mount namespace of the test's own, with a
// folder for mount points and a small labelled ext4 image ready to be mounted.
class MountFollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty answer is the reason why there is no private namespace. Skipping comes
        // before anything is created, so no mount is made outside one.
        if (const std::string why = enterPrivateMountNamespace(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        // mkdtemp writes the chosen name over the X characters, so it needs an array it can change
        // and not a literal.
        char folder[] = "/tmp/kestra-follow-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
        // Set only once the folder exists; TearDown takes an empty name to mean that there is
        // nothing to remove.
        folder_ = folder;
        ASSERT_TRUE(quietly("mkdir " + mountPoint() + " " + folder_ + "/burst"));
        // The label FOLLOWME is what the tests look for in the list. The -F is needed because the
        // target is a plain file and not a block device.
        if (!quietly("truncate -s 8M " + image()) || !quietly("mkfs.ext4 -q -F -L FOLLOWME " + image())) {
            FAIL() << "mkfs.ext4 cannot make the image";
        }
    }

    void TearDown() override
    {
        if (!folder_.empty()) {
            // Unmounts before deleting, or rm would descend into the mounted volume. The result is
            // ignored, since a test may already have unmounted it.
            quietly("umount " + mountPoint());
            quietly("rm -r " + folder_);
        }
    }

    std::string image() const { return folder_ + "/volume.img"; }
    std::string mountPoint() const { return folder_ + "/volume"; }

    // Runs steps on the open dialog and returns when the dialog has ended. The timer is started
    // first and fires once the dialog's event loop is running, because runMainDialog does not
    // return before then. A failed ASSERT inside steps leaves only steps, so the dialog is still
    // told to quit.
    void run(const std::function<void(QDialog& main)>& steps)
    {
        QTimer shown;
        shown.setSingleShot(true);
        QObject::connect(&shown, &QTimer::timeout, [&steps] {
            // Turns null if steps destroys the dialog, which the check after steps relies on.
            QPointer<QDialog> main = shownDialog();
            ASSERT_FALSE(main.isNull());
            steps(*main);
            if (!main.isNull() && main->isVisible()) {
                // Sends the command of the Quit button, without which runMainDialog would go on
                // waiting.
                WinSendMsg(handleFromWidget(main), WM_COMMAND, MPFROMSHORT(103), MPVOID());
            }
        });
        shown.start(0);
        // The same host serves as the source of the drives and as the lookup for the tooltips.
        runMainDialog(*survey, math, host, &host);
    }

    static bool listShows(QDialog& main, const QString& text) { return listLines(main).join(u'\n').contains(text); }

    std::string folder_;
    // Must stay before survey: members are initialised in the order they are declared, and survey
    // is built from *table_.
    std::unique_ptr<MessageTable> table_ = std::make_unique<MessageTable>(windowedStoredTable);
    std::unique_ptr<WindowedSurvey> survey = std::make_unique<WindowedSurvey>(*table_);
    ByteMath math;
    CountedHost host;
};

// The window's own bound is a second; the slack is for slow (sanitized) builds.
constexpr int withinMilliseconds = 3000;

TEST_F(MountFollow, AMountedVolumeAppearsAndAnUnmountedOneGoesWithoutRefresh)
{
    run([&](QDialog& main) {
        ASSERT_EQ(host.surveys, 1);
        // The label must be absent at first, so that its appearance can only come from the mount
        // below.
        ASSERT_FALSE(listShows(main, u"FOLLOWME"_qs));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(quietly("mount -o loop " + image() + " " + mountPoint()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listShows(main, u"FOLLOWME"_qs); }, withinMilliseconds));
        EXPECT_LT(clock.elapsed(), withinMilliseconds);
        EXPECT_GE(host.surveys, 2);

        ASSERT_TRUE(quietly("umount " + mountPoint()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !listShows(main, u"FOLLOWME"_qs); }, withinMilliseconds));
    });
}

TEST_F(MountFollow, AHundredChangesInASecondGiveAtMostTwoSurveys)
{
    run([&](QDialog& main) {
        const std::string burst = folder_ + "/burst";
        // A loaded machine may stretch a burst past its second: it is made again, a few times.
        int before = 0;
        qint64 took = 0;
        // Makes at most three attempts, and another one only if the last took more than 1000 ms.
        for (int attempt = 0; attempt < 3 && (attempt == 0 || took > 1000); ++attempt) {
            before = host.surveys;
            QElapsedTimer clock;
            clock.start();
            // Each round makes two changes, a mount and an unmount, so 50 rounds give the hundred.
            // Their two waits of 5 ms add up to at least 500 ms, which leaves the other half of
            // the second for the calls.
            for (int change = 0; change < 100; change += 2) {
                ASSERT_EQ(::mount("burst", burst.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
                QTest::qWait(5);
                ASSERT_EQ(::umount(burst.c_str()), 0) << std::strerror(errno);
                QTest::qWait(5);
            }
            took = clock.elapsed();
            // Lets late surveys arrive before the count is read, and keeps them out of the next
            // attempt's starting figure. It comes after took is read, so it does not lengthen the
            // measured burst.
            QTest::qWait(withinMilliseconds);
        }
        ASSERT_LE(took, 1000) << "no burst of three came within a second";
        EXPECT_GE(host.surveys - before, 1) << "the burst was seen";
        EXPECT_LE(host.surveys - before, 2) << "at most two surveys for the burst";
        EXPECT_TRUE(main.isVisible());
    });
}

// A table that keeps changing faster than the window settles (a container runtime) must not
// starve the window: it is surveyed while the changes go on, not only after them.
TEST_F(MountFollow, ATableThatNeverSettlesIsStillSurveyedWhileItChanges)
{
    run([&](QDialog&) {
        const std::string burst = folder_ + "/burst";
        QElapsedTimer clock;
        clock.start();
        // A round takes at least 80 ms, so the table changes about every 40 ms for 2.5 seconds, in
        // some 31 rounds at most.
        while (clock.elapsed() < 2500) {
            ASSERT_EQ(::mount("burst", burst.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
            QTest::qWait(40);
            ASSERT_EQ(::umount(burst.c_str()), 0) << std::strerror(errno);
            QTest::qWait(40);
        }
        // Read straight after the loop, with no wait for the table to settle, so that surveys made
        // only afterwards do not count.
        EXPECT_GE(host.surveys, 3) << "the first survey and at least two while the table changed";
    });
}

TEST_F(MountFollow, AnIdleWindowMakesNoSurvey)
{
    run([&](QDialog&) {
        QTest::qWait(withinMilliseconds);
        // Only the survey from the start; one more would mean that the window surveys without a
        // change in the table.
        EXPECT_EQ(host.surveys, 1);
    });
}

TEST_F(MountFollow, TheListFollowsWhileTheHelpDialogIsOpen)
{
    run([&](QDialog& main) {
        bool seen = false;
        // Registered before the click that opens Help. The mount and the wait both happen while
        // Help is open, and Escape closes it only after the main dialog's list has been checked.
        onNextDialog([&](QDialog& help) {
            ASSERT_TRUE(quietly("mount -o loop " + image() + " " + mountPoint()));
            seen = QTest::qWaitFor([&] { return listShows(main, u"FOLLOWME"_qs); }, withinMilliseconds);
            QTest::keyClick(&help, Qt::Key_Escape);
        });
        QTest::mouseClick(control(main, 107), Qt::LeftButton);
        EXPECT_TRUE(seen);
    });
}

} // namespace
} // namespace kestra::testing
