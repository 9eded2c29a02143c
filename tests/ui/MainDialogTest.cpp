/*
 * Checks the main dialog as a user meets it: its texts, list, gauge, menus, tooltips and layout,
 * and what Refresh, Quit, Enter and Escape do. Most tests script drives in a WindowedRun and pass
 * run a lambda that works on the open dialog; changing the script there and clicking 102 shows the
 * effect of a new survey. The test for failing surveys drives the dialog from a timer of its own
 * instead, because message boxes come up in between. Observers for beeps and calls are set by a
 * test and taken off again before it ends.
 */
#include "platform/pm/Contrast.h"
#include "platform/pm/ListBox.h"
#include "platform/pm/PmAdditions.h"
#include "platform/pm/Slider.h"
#include "report/ReportLayout.h"
#include "tests/support/ShownDialog.h"
#include "tests/ui/WindowedHarness.h"
#include "ui/Gauge.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace kestra::testing {
namespace {

using namespace pm;

QString entryText(const WindowedRun& run, std::uint32_t number)
{
    return QString::fromUtf8(run.entry(number));
}

TEST(MainDialog, CreationShowsTitleIconListCaptionsRulerGrandTotalAndGauge)
{
    WindowedRun run;
    run.program.drives = localDrives(3);
    run.run([&](QDialog& main) {
        QString title = entryText(run, 6);
        // The title has to be longer than 30 characters, or the check that the icon text is cut to
        // 30 would prove nothing.
        ASSERT_GT(title.size(), 30);
        EXPECT_EQ(main.windowTitle(), title);
        EXPECT_EQ(main.windowIconText(), title.left(30));
        EXPECT_FALSE(main.windowIcon().isNull());

        // The label shows the entry without its first character, hence the + 1; the ruler below is
        // compared in the same way.
        EXPECT_EQ(labelText(main, 108), QString::fromUtf8(run.entry(24) + 1));
        char ruler[messageStorage];
        buildRuler(ruler, run.entry(23), run.survey->unitOption);
        EXPECT_EQ(labelText(main, 110), QString::fromUtf8(ruler + 1));

        QStringList lines = listLines(main);
        // With local drives alone there are no total lines, so three drives give exactly three
        // lines.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].mid(2, 2), u"C:");
        EXPECT_EQ(lines[2].mid(2, 2), u"E:");
        EXPECT_EQ(lines[0][21], u'>') << "C: has the most free space";
        EXPECT_EQ(lines[2][6], u'>') << "E: has the largest capacity";

        QString grand = labelText(main, 106);
        // The ten characters from column 36 end at 46, so a shorter text would make the comparison
        // below fail for its length and not for its content.
        ASSERT_GE(grand.size(), 46);
        EXPECT_EQ(grand.mid(36, 10), QString(10, u' '));

        auto* gauge = dynamic_cast<Slider*>(control(main, 105));
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->armPosition(), gaugeValue(run.math, run.survey->grandTotal, run.survey->grandFree));
        // The fixed figure stands beside the computed one so that an error in gaugeValue, which
        // the dialog's figure may share, still shows.
        EXPECT_EQ(gauge->armPosition(), 60);
        EXPECT_EQ(run.survey->dialogWindow, handleFromWidget(&main));
    });
}

TEST(MainDialog, RefreshReplacesTheList)
{
    WindowedRun run;
    run.program.drives = localDrives(4);
    run.run([&](QDialog& main) {
        ASSERT_EQ(listLines(main).size(), 4);
        // Changing the script alone leaves the list as it is; the click on 102 makes the second
        // survey that reads it.
        run.program.drives = localDrives(2);
        run.program.drives['C'].label = "RENAMED";
        QTest::mouseClick(control(main, 102), Qt::LeftButton);
        QStringList lines = listLines(main);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains(u"RENAMED"));
        EXPECT_EQ(run.program.surveys, 2);
    });
}

TEST(MainDialog, AShareThatDropsAndReturnsBringsTheTwoListsBack)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    ScriptedDrive share;
    share.remote = true;
    share.fsName = "cifs";
    share.label = "//nas/share";
    run.program.drives['S'] = share;
    // Counts the total lines of each kind: one of each when the list is split into local and
    // remote drives, none when it is a single list.
    const auto blocks = [](QDialog& main) {
        const QStringList lines = listLines(main);
        return std::make_pair(lines.filter(u"total of the local drives"_qs).size(),
                              lines.filter(u"total of the remote drives"_qs).size());
    };
    run.run([&](QDialog& main) {
        // make_pair takes its types from its arguments, so the plain numbers are written as
        // qsizetype to match what size() returns.
        EXPECT_EQ(blocks(main), std::make_pair(qsizetype{1}, qsizetype{1}));
        run.program.drives.erase('S'); // a VPN blip
        QTest::mouseClick(control(main, 102), Qt::LeftButton);
        EXPECT_EQ(blocks(main), std::make_pair(qsizetype{0}, qsizetype{0})) << "one list without a remote drive";
        run.program.drives['S'] = share;
        QTest::mouseClick(control(main, 102), Qt::LeftButton);
        EXPECT_EQ(blocks(main), std::make_pair(qsizetype{1}, qsizetype{1})) << "the share is back in its own list";
        EXPECT_FALSE(listLines(main).filter(u"//nas/share"_qs).isEmpty());
    });
}

TEST(MainDialog, EnterPressesRefresh)
{
    WindowedRun run;
    run.program.drives = localDrives(1);
    run.run([&](QDialog& main) {
        // The key goes to the dialog itself and not to a button, so it is the dialog that has to
        // turn Enter into a Refresh.
        QTest::keyClick(&main, Qt::Key_Return);
        EXPECT_EQ(run.program.surveys, 2);
        EXPECT_TRUE(main.isVisible());
    });
}

TEST(MainDialog, EscapeBeepsAndTheWindowStays)
{
    std::vector<std::pair<ULONG, ULONG>> beeps;
    // Set before the dialog starts, so the single beep expected at the end also means that
    // start-up made none.
    setBeepObserver([&beeps](ULONG frequency, ULONG duration) { beeps.emplace_back(frequency, duration); });
    WindowedRun run;
    run.run([&](QDialog& main) {
        QTest::keyClick(&main, Qt::Key_Escape);
        EXPECT_TRUE(main.isVisible());
    });
    // The observer refers to the local vector and must be gone before that is destroyed.
    setBeepObserver({});
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], std::make_pair(ULONG{100}, ULONG{100}));
}

TEST(MainDialog, QuitAndTheFrameCloseEndIt)
{
    for (bool fromFrame : {false, true}) {
        // Each way of closing gets a run of its own, since the first one ends its dialog.
        WindowedRun run;
        bool hidden = false;
        run.run([&](QDialog& main) {
            if (fromFrame) {
                main.close();
            } else {
                QTest::mouseClick(control(main, 103), Qt::LeftButton);
            }
            hidden = !main.isVisible();
        });
        EXPECT_TRUE(hidden) << (fromFrame ? "frame close" : "Quit");
    }
}

// The box comes up over the window, at start and after each Refresh that fails; the list then
// holds no drive, and a survey that sees drives again shows them without a box.
TEST(MainDialog, ASurveyThatSeesNoDriveIsToldInABoxAtStartAndAtEachFailedRefresh)
{
    const char* const failure = "cannot read the mount table /proc/self/mountinfo: No such file or directory";
    int boxCalls = 0;
    // The comparison adds 1 for a WinMessageBox call and 0 for other calls.
    setCallObserver([&boxCalls](const char* call, LHANDLE) { boxCalls += std::string_view(call) == "WinMessageBox"; });
    WindowedRun run;
    run.program.failure = failure;
    std::vector<QString> told;
    std::vector<QStringList> listed;
    QStringList recovered;
    int pressed = 0;
    int ticks = 0;
    // Each tick looks at the dialog in front and takes one step. A message box is recorded and
    // answered with Ok; the main dialog has its list recorded and Refresh pressed, twice with the
    // failure in place and once after it is lifted. Then Quit ends the run.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QDialog* modal = shownDialog();
        // Bounds the wait: 2000 ticks of 10 ms are about 20 seconds.
        if (++ticks > 2000) {
            ADD_FAILURE() << "the window never got so far";
            driver.stop();
            if (modal != nullptr) {
                modal->close();
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told.push_back(box->text());
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8(run.entry(6)));
            EXPECT_NE(qobject_cast<QDialog*>(box->parentWidget()), nullptr) << "owned by the main dialog";
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QDialog* main = modal;
        // Waits until the box for the latest survey has been answered: one box before the first
        // press, two after it, three after the second. Without this a tick could record the list
        // too early and press Refresh again.
        if (main == nullptr || !main->isVisible() || told.size() != static_cast<std::size_t>(pressed) + 1) {
            return;
        }
        listed.push_back(listLines(*main));
        if (pressed < 2) {
            // Counted before the click, so that the next tick already expects one box more.
            ++pressed;
            QTest::mouseClick(control(*main, 102), Qt::LeftButton);
            return;
        }
        // No further tick may come, since the last steps run straight through and the
        // processEvents below would otherwise let one in.
        driver.stop();
        run.program.failure.clear();
        run.program.drives = localDrives(1);
        QTest::mouseClick(control(*main, 102), Qt::LeftButton);
        recovered = listLines(*main);
        QApplication::processEvents();
        QTest::mouseClick(control(*main, 103), Qt::LeftButton);
    });
    driver.start(10);
    // The driver must be running by now, because this call returns only when the dialog has ended.
    runMainDialog(*run.survey, run.math, run.program, &run.program);
    setCallObserver({});

    EXPECT_EQ(told, std::vector<QString>(3, QString::fromUtf8(failure)));
    EXPECT_EQ(boxCalls, 3);
    // One survey at the start, two failing refreshes and the one that sees a drive again; only the
    // first three bring a box.
    EXPECT_EQ(run.program.surveys, 4);
    for (const QStringList& lines : listed) {
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
    }
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(recovered[0].mid(2, 2), u"C:");
}

TEST(MainDialog, SystemMenuKeepsOnlyEnabledCommandsAndOffersMinimizeAndClose)
{
    WindowedRun run;
    run.run([&](QDialog& main) {
        MENUITEM item;
        HWND dialog = handleFromWidget(&main);
        // Asks the system menu for its SC_SYSMENU item, whose hwndSubMenu is the window that holds
        // the commands; the count and the ids are then read from that window by position, starting
        // at 0.
        WinSendMsg(WinWindowFromID(dialog, FID_SYSMENU), MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item));
        std::vector<USHORT> ids;
        USHORT count = SHORT1FROMMR(WinSendMsg(item.hwndSubMenu, MM_QUERYITEMCOUNT, MPVOID(), MPVOID()));
        for (USHORT position = 0; position < count; ++position) {
            ids.push_back(
                SHORT1FROMMR(WinSendMsg(item.hwndSubMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID())));
        }
        EXPECT_EQ(ids, (std::vector<USHORT>{SC_MOVE, SC_MINIMIZE, SC_CLOSE, SC_TASKMANAGER}));

        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), main.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&main, &request);
        // The event is delivered before sendEvent returns, and the menu has to be still open then
        // to be found as the active popup.
        auto* offered = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(offered, nullptr);
        QStringList texts;
        for (QAction* action : offered->actions()) {
            texts << action->text();
        }
        // Of the four commands in the system menu, only these two are offered here.
        EXPECT_EQ(texts, (QStringList{u"Mi&nimize"_qs, u"&Close"_qs}));
        // The first action is Minimize, and the check below is that it really minimizes the
        // window.
        offered->actions().front()->trigger();
        offered->close();
        EXPECT_TRUE(main.isMinimized());
    });
}

TEST(MainDialog, DriveLinesNameTheirMountPointAndFullTypeAsPlainTextTooltip)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    // The name contains markup characters on purpose. The tooltip is rich text, so an unescaped
    // <b> would be taken as a tag and vanish from the path.
    run.program.drives['D'].mountPoint = "/media/<b>usb</b> & co";
    run.program.drives['D'].fsName = "sshfs";
    // Differs from fsName, so the tooltip shows which of the two it uses: the full type.
    run.program.drives['D'].fullType = "fuse.sshfs";
    run.run([&](QDialog& main) {
        auto* list = dynamic_cast<QListWidget*>(control(main, 101));
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->item(0)->toolTip().contains(u">/  (ext4)</p>"_qs)) << list->item(0)->toolTip().toStdString();
        QString escaped = list->item(1)->toolTip();
        EXPECT_TRUE(escaped.contains(u"/media/&lt;b&gt;usb&lt;/b&gt; &amp; co  (fuse.sshfs)"_qs))
            << escaped.toStdString();
    });
}

// Takes the dialog's direct children that have a window handle, checks each against the dialog's
// area and then compares each pair once. Children without a handle are passed over. Rectangles
// that merely touch do not count as overlapping, because intersects needs a shared pixel.
void expectInsideWithoutOverlap(QDialog& dialog)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (handleFromWidget(child) != NULLHANDLE) {
            controls.push_back(child);
        }
    }
    // With no controls the loops below would pass without checking anything.
    ASSERT_FALSE(controls.empty());
    for (std::size_t first = 0; first < controls.size(); ++first) {
        EXPECT_TRUE(dialog.rect().contains(controls[first]->geometry()));
        for (std::size_t second = first + 1; second < controls.size(); ++second) {
            EXPECT_FALSE(controls[first]->geometry().intersects(controls[second]->geometry()))
                << "controls " << first << " and " << second;
        }
    }
}

TEST(MainDialog, ControlsStandInsideWithoutOverlap)
{
    WindowedRun run;
    run.run([&](QDialog& main) {
        expectInsideWithoutOverlap(main);
        // Equal minimum and maximum sizes leave the user no room to resize the window.
        EXPECT_EQ(main.minimumSize(), main.maximumSize()) << "no sizing border";
        EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(main.windowType(), Qt::Window) << "the program's main window";
        EXPECT_FALSE(main.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Has to be registered before the click on 107, which brings up the dialog it waits for.
        // Escape closes that dialog again, in contrast to the main one.
        onNextDialog([](QDialog& help) {
            expectInsideWithoutOverlap(help);
            EXPECT_EQ(help.minimumSize(), help.maximumSize());
            EXPECT_FALSE(help.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_EQ(help.windowType(), Qt::Dialog);
            QTest::keyClick(&help, Qt::Key_Escape);
        });
        QTest::mouseClick(control(main, 107), Qt::LeftButton);
    });
}

// Left edge of character `column` of a text shown at `left` in a font, in dialog pixels.
double columnX(double left, const QFont& font, const QString& text, int column)
{
    // Measures the whole text before the column, so column 0 lies at left itself.
    return left + QFontMetricsF(font).horizontalAdvance(text.left(column));
}

TEST(MainDialog, CaptionsAndRulerStandOverTheListsFigureColumns)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    run.run([&](QDialog& main) {
        auto* list = dynamic_cast<ListBox*>(control(main, 101));
        auto* ruler = dynamic_cast<QLabel*>(control(main, 110));
        auto* captions = dynamic_cast<QLabel*>(control(main, 108));
        ASSERT_TRUE(list != nullptr && ruler != nullptr && captions != nullptr);
        // Columns are counted in characters, and different texts line up by that count only if all
        // characters are equally wide and the fonts are the same.
        EXPECT_TRUE(QFontInfo(list->font()).fixedPitch());
        EXPECT_EQ(ruler->font(), list->font());
        EXPECT_EQ(captions->font(), list->font());
        QString line = list->item(0)->text();
        // Adds up the offsets from the dialog to the first character: the list in the dialog, the
        // viewport in the list, the text in the viewport. With 10, 2 and 3 pixels, for example,
        // the text would start at 15.
        double listLeft = list->geometry().left() + list->viewport()->geometry().left() + list->textStart();
        for (int column : {2, 5, 6, 10, 14, 17, 18, 20, 21, 25, 29, 32, 33}) {
            double inList = columnX(listLeft, list->font(), line, column);
            EXPECT_NEAR(columnX(ruler->geometry().left(), ruler->font(), ruler->text(), column), inList, 1.0) << column;
            EXPECT_NEAR(columnX(captions->geometry().left(), captions->font(), captions->text(), column), inList, 1.0)
                << column;
        }
    });
}

TEST(MainDialog, CaptionsRulerAndGrandTotalScrollSidewaysInStepWithTheList)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    run.program.drives['C'].remote = true;
    // A label of 200 characters makes the line much wider than the list, which gives the scroll
    // bar its range.
    run.program.drives['C'].label = std::string(200, 'w');
    run.run([&](QDialog& main) {
        auto* list = dynamic_cast<ListBox*>(control(main, 101));
        ASSERT_NE(list, nullptr);
        QTest::qWait(20);
        // The range must go beyond 40, or setValue(40) would be cut to a smaller step and the
        // pictures would not match.
        ASSERT_GT(list->horizontalScrollBar()->maximum(), 40);
        for (ULONG id : {108, 110, 106}) {
            QWidget* line = control(main, id);
            const QImage before = line->grab().toImage();
            // Only the list's own scroll bar is moved; the line grabbed next has to follow by
            // itself. The bar goes back to 0 afterwards so that the next line also starts
            // unscrolled.
            list->horizontalScrollBar()->setValue(40);
            const QImage after = line->grab().toImage();
            list->horizontalScrollBar()->setValue(0);
            int same = 0;
            int columns = 0;
            // Scrolling right by 40 moves the picture left, so what was at x + 40 must now be at
            // x. The loop samples every third pixel column and stops 40 short of the edge: a width
            // of 400 gives x from 0 to 357, which is 120 columns.
            for (int x = 0; x + 40 < before.width(); x += 3) {
                ++columns;
                bool column = true;
                for (int y = 0; y < before.height(); ++y) {
                    // One differing pixel is enough to make the whole column count as different.
                    column = column && after.pixel(x, y) == before.pixel(x + 40, y);
                }
                same += column ? 1 : 0;
            }
            EXPECT_EQ(same, columns) << id << ": moved by the list's 40 pixels";
        }
    });
}

TEST(MainDialog, GaugeScaleAndGreenRibbon)
{
    WindowedRun run;
    ScriptedDrive quarterFree;
    quarterFree.units = 1000;
    quarterFree.unitsAvailable = 250;
    run.program.drives['C'] = quarterFree;
    run.run([&](QDialog& main) {
        auto* gauge = dynamic_cast<Slider*>(control(main, 105));
        ASSERT_NE(gauge, nullptr);
        // The arm shows the used share: 1000 units less 250 available are 750, or 75 percent.
        EXPECT_EQ(gauge->armPosition(), 75);
        // The scale has a mark for each percent from 0 to 100, both ends included.
        EXPECT_EQ(gauge->increments(), 101);
        EXPECT_EQ(gauge->shaftBreadth(), 20);
        for (int tick = 0; tick <= 100; ++tick) {
            // Tens get the longest mark, the fives between them a middle one and the rest the
            // shortest: 20 gives 10, 25 gives 7 and 23 gives 4. Only the tens carry a number.
            int length = tick % 10 == 0 ? 10 : tick % 5 == 0 ? 7 : 4;
            EXPECT_EQ(gauge->tickSize(tick), length) << tick;
            EXPECT_EQ(gauge->scaleText(tick), tick % 10 == 0 ? QString::number(tick) : QString()) << tick;
        }
        QImage shown = gauge->grab().toImage();
        QRect ribbon = gauge->ribbonRect();
        EXPECT_EQ(shown.pixelColor(ribbon.left() + 3, ribbon.center().y()), QColor(0, 255, 0));
        // Four pixels to the right of the arm lies the empty part of the shaft, at the same height
        // as the ribbon.
        QPoint beyondArm(gauge->armRect().right() + 4, ribbon.center().y());
        EXPECT_GE(contrastRatio(shown.pixelColor(beyondArm), QColor(0, 255, 0)), 3.0)
            << "the empty part stands apart from the ribbon by its colour";
        EXPECT_TRUE(gauge->rect().contains(ribbon));
    });
}

TEST(MainDialog, PictureForAPersonToLookAt)
{
    WindowedRun run;
    run.program.drives = localDrives(5);
    // One remote drive beside the local ones brings both lists with their totals into the picture.
    ScriptedDrive remote;
    remote.remote = true;
    remote.fsName = "NFS4";
    remote.label = "nas:/export/backup";
    remote.mountPoint = "/srv/backup";
    run.program.drives['H'] = remote;
    run.run([&](QDialog& main) {
        QTest::qWait(20); // the list lays its lines out from the event loop
        // Nothing is compared with a stored picture; the test fails only if the file cannot be
        // saved.
        EXPECT_TRUE(main.grab().save(picturePath("main-dialog.png")));
    });
}

} // namespace
} // namespace kestra::testing
