/*
 * Sends key presses and clicks to the main dialog and checks where the focus, the list's current
 * row and the number of surveys end up. Each test scripts its drives first, then gives run a
 * lambda that receives the dialog, and activates the window before it sends a key. Controls are
 * reached by number: 101 is the report list, while 103, 102 and 107 are buttons.
 */
#include "platform/pm/ListBox.h"
#include "tests/ui/WindowedHarness.h"

#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kestra::testing {
namespace {

using namespace pm;

ListBox& reportList(QDialog& main)
{
    auto* list = dynamic_cast<ListBox*>(control(main, 101));
    EXPECT_NE(list, nullptr);
    return *list;
}

// Keys go to the active window's focus.
void activate(QDialog& dialog)
{
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

TEST(Keyboard, LineKeysPutTheFocusOnACurrentLinePassingSeparatorsAndTheListTakesNoTabStop)
{
    WindowedRun run;
    run.program.drives = localDrives(3);
    ScriptedDrive remote;
    remote.remote = true;
    remote.fsName = "nfs4";
    remote.label = "nas:/export";
    run.program.drives['R'] = remote;
    run.run([&](QDialog& main) {
        activate(main);
        ListBox& list = reportList(main);
        // C:, D:, E:, separator, local totals, separator, R:, separator, remote totals, separator.
        ASSERT_EQ(list.count(), 10);
        for (QWidget* focus : {control(main, 103), control(main, 102), control(main, 107)}) {
            focus->setFocus();
            // Clears the current row, so that the first Down has to arrive at row 0 in each round,
            // whatever row the round before left.
            list.setCurrentRow(-1);
            struct Step {
                Qt::Key key;
                int current;
            };
            // Rows 3, 5, 7 and 9 are separators. End therefore stops at 8 and not at 9, and the
            // two Ups after it go from 8 over 7 to 6, then from 6 over 5 to 4.
            const Step steps[] = {
                {Qt::Key_Down, 0}, {Qt::Key_End, 8},  {Qt::Key_Up, 6},   {Qt::Key_Up, 4},
                {Qt::Key_Down, 6}, {Qt::Key_Home, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0},
            };
            for (const Step& step : steps) {
                // The first key goes to the button and has to pull the focus into the list; the
                // later ones are then sent to the list itself.
                QTest::keyClick(QApplication::focusWidget(), step.key);
                EXPECT_EQ(QApplication::focusWidget(), &list) << "the reader is on a line";
                EXPECT_EQ(list.currentRow(), step.current) << QKeySequence(step.key).toString().toStdString();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr) << "Tab leaves the list";
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_End);
            EXPECT_EQ(list.currentRow(), 8) << "End from a button goes to the last line";
        }
        control(main, 103)->setFocus();
        QWidget* start = QApplication::focusWidget();
        // Six presses go twice round the three buttons, so the focus must be back where it began,
        // without a stop on the list.
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), &list);
            EXPECT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr);
        }
        EXPECT_EQ(QApplication::focusWidget(), start) << "three buttons, three tab stops";
        EXPECT_EQ(run.program.surveys, 1) << "no key of these refreshes";
    });
}

TEST(Keyboard, TheListShowsWholeLinesWithAndWithoutItsHorizontalScrollBar)
{
    WindowedRun run;
    run.program.drives = localDrives(20);
    run.run([&](QDialog& main) {
        activate(main);
        ListBox& list = reportList(main);
        // The order matters: the second round lengthens the line of C: and refreshes, and nothing
        // undoes that afterwards.
        for (bool longLine : {false, true}) {
            if (longLine) {
                run.program.drives['C'].remote = true;
                run.program.drives['C'].label = std::string(200, 'w');
                QTest::mouseClick(control(main, 102), Qt::LeftButton);
                QTest::qWait(10);
                ASSERT_TRUE(list.horizontalScrollBar()->isVisible());
            }
            // A height of 0 would pass the remainder check below without showing a single line.
            EXPECT_GT(list.viewport()->height(), 0);
            EXPECT_EQ(list.viewport()->height() % list.lineHeight(), 0) << "long line: " << longLine;
            list.scrollToBottom();
            QRect last = list.visualItemRect(list.item(list.count() - 1));
            EXPECT_EQ(last.bottom(), list.viewport()->rect().bottom()) << "the last line ends the view";
            list.scrollToTop();
        }
    });
}

TEST(Keyboard, AMnemonicMovesTheFocusToItsButtonAndPressesIt)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    run.run([&](QDialog& main) {
        activate(main);
        // The focus starts on another button, so finding it on 102 afterwards is the work of the
        // mnemonic.
        control(main, 103)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTest::qWait(300); // the press shows for a moment before it acts
        EXPECT_EQ(QApplication::focusWidget(), control(main, 102));
        // One survey from the start and one from the press.
        EXPECT_EQ(run.program.surveys, 2);
    });
}

} // namespace
} // namespace kestra::testing
