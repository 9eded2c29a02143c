/*
 * Checks the help dialog from inside the test process: its text, its modality, its ways of closing
 * and its menus. Each case opens the main dialog through WindowedRun, registers with onNextDialog
 * what to do with the help dialog, and only then clicks button 107. The order matters because the
 * click comes back only after help has closed, so the registered callback has to close it.
 */
#include "tests/ui/WindowedHarness.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace kestra::testing {
namespace {

using namespace pm;

// Compared with the labels character for character, leading spaces and spelling included. The
// first case adds run.entry(2) as the last line.
const QStringList usageLines = {
    u"USAGE: KESTRA [/k | /m] [/A | /S]"_qs,
    u"   - When CDFS FS is dectected, drive capacity is not added"_qs,
    u"   even if the drive is displayed"_qs,
    u"   - Only disk C: to Z: are checked (local or remote mounted)"_qs,
    u"   - only FAT, HPFS, NFS, LAN and CDFS file systems have been tested"_qs,
    u"Options:"_qs,
    u"   - use /K or /M to force display in 1.000 or 1.000.000 byte"_qs,
    u"   - use /A to include any detected dive. (/A forces /S)"_qs,
    u"   - use /S to force display of remote and local drive in the same list"_qs,
};

// The texts of the help dialog's statics, top to bottom.
QStringList shownLines(QDialog& help)
{
    std::vector<QLabel*> labels;
    for (QLabel* label : help.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Leaves out labels that carry only a picture. One with neither text nor picture stays in
        // and would show up as an extra empty line.
        if (!label->text().isEmpty() || label->pixmap().isNull()) {
            labels.push_back(label);
        }
    }
    // findChildren follows the order of the children, not their place on the screen, so the labels
    // are sorted by height.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList lines;
    for (QLabel* label : labels) {
        lines << label->text();
    }
    return lines;
}

enum class Closing { ok, escape, frame };

TEST(HelpDialog, OpensModallyOverTheMainDialogAndClosesOnOkEscapeAndFrame)
{
    WindowedRun run;
    run.run([&](QDialog& main) {
        // One main dialog serves all three ways, which also shows that help can be opened again
        // after each of them.
        for (Closing closing : {Closing::ok, Closing::escape, Closing::frame}) {
            bool seen = false;
            onNextDialog([&](QDialog& help) {
                seen = true;
                EXPECT_NE(&help, &main);
                EXPECT_TRUE(help.isModal());
                EXPECT_EQ(help.parentWidget(), &main) << "owned by the main dialog";
                EXPECT_EQ(help.windowTitle(), main.windowTitle());
                EXPECT_FALSE(help.windowIcon().isNull());
                QStringList expected = usageLines;
                expected << QString::fromUtf8(run.entry(2));
                EXPECT_EQ(shownLines(help), expected);
                if (closing == Closing::ok) {
                    QTest::mouseClick(control(help, DID_OK), Qt::LeftButton);
                } else if (closing == Closing::escape) {
                    QTest::keyClick(&help, Qt::Key_Escape);
                } else {
                    help.close();
                }
            });
            QTest::mouseClick(control(main, 107), Qt::LeftButton);
            EXPECT_TRUE(seen);
            // With help closed, the main dialog is the one on show again; a help dialog left open
            // would be found here instead.
            EXPECT_EQ(shownDialog(), &main) << "the Help button returned once help closed";
        }
    });
}

TEST(HelpDialog, SystemMenuKeepsMoveCloseWindowListAndOffersClose)
{
    WindowedRun run;
    run.run([&](QDialog& main) {
        onNextDialog([&](QDialog& help) {
            MENUITEM item;
            // The system menu has a single top item whose submenu holds the real entries. That
            // item is queried first for its submenu handle, and the ids are then read by position.
            WinSendMsg(WinWindowFromID(handleFromWidget(&help), FID_SYSMENU), MM_QUERYITEM,
                       MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item));
            std::vector<USHORT> ids;
            USHORT count = SHORT1FROMMR(WinSendMsg(item.hwndSubMenu, MM_QUERYITEMCOUNT, MPVOID(), MPVOID()));
            for (USHORT position = 0; position < count; ++position) {
                ids.push_back(
                    SHORT1FROMMR(WinSendMsg(item.hwndSubMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID())));
            }
            EXPECT_EQ(ids, (std::vector<USHORT>{SC_MOVE, SC_CLOSE, SC_TASKMANAGER}));

            // Carries the same point twice, in the dialog's own and in screen coordinates, as a
            // real right click would.
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), help.mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(&help, &request);
            auto* offered = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(offered, nullptr);
            ASSERT_EQ(offered->actions().size(), 1);
            EXPECT_EQ(offered->actions().front()->text(), u"&Close"_qs);
            // Triggering the action does not take the popup down, so the menu is closed
            // separately. Help must be hidden by the action itself, which lets the click below
            // return.
            offered->actions().front()->trigger();
            offered->close();
            EXPECT_FALSE(help.isVisible());
        });
        QTest::mouseClick(control(main, 107), Qt::LeftButton);
    });
}

TEST(HelpDialog, PictureForAPersonToLookAt)
{
    WindowedRun run;
    run.run([&](QDialog& main) {
        onNextDialog([](QDialog& help) {
            // The picture is taken before OK closes the dialog. The case itself checks only that
            // it could be saved.
            EXPECT_TRUE(help.grab().save(picturePath("help-dialog.png")));
            QTest::mouseClick(control(help, DID_OK), Qt::LeftButton);
        });
        QTest::mouseClick(control(main, 107), Qt::LeftButton);
    });
}

} // namespace
} // namespace kestra::testing
