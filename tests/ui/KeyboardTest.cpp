/*
 * Drives the main dialog by keyboard and checks where the report list scrolls, where the focus
 * goes and how many surveys were made. Keys are sent to whichever widget has the focus, not to the
 * list, so the tests cover the dialog's passing on of scrolling keys. Each test activates the
 * window first, since the focus widget is looked up through the application. Twenty drives make
 * the list longer than its view.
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
    // Activation is completed by the window system later, so the wait below is needed before a
    // focus widget can be relied on.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Rows wholly shown in the view.
std::pair<int, int> shownRows(ListBox& list)
{
    // Both stay -1 when no row fits wholly; a row cut off at an edge counts as not shown.
    int first = -1;
    int last = -1;
    for (int row = 0; row < list.count(); ++row) {
        if (list.viewport()->rect().contains(list.visualItemRect(list.item(row)))) {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    return {first, last};
}

TEST(Keyboard, ScrollingKeysScrollTheListFromAnywhereAndItTakesNoTabStop)
{
    WindowedRun run;
    run.program.drives = localDrives(20);
    run.run([&](QDialog& main) {
        activate(main);
        ListBox& list = reportList(main);
        ASSERT_EQ(list.count(), 20);
        // The list still stands at its top here, so the last whole row's index plus one is the
        // number of rows in a page.
        const int page = shownRows(list).second + 1;
        ASSERT_GT(page, 1);
        ASSERT_LT(page, 20);
        for (QWidget* focus : {control(main, 103), control(main, 102), control(main, 107)}) {
            focus->setFocus();
            struct Step {
                Qt::Key key;
                int firstShown;
            };
            // With a page of 8 the first rows are 12, 0, 1, 9, 8, 0 and 0; the last Up finds the
            // list already at the top. The PageDown figure needs 1 + page to be no more than 20 -
            // page, so a page of at most 9. Ending at row 0 gives the next button the same start.
            const Step steps[] = {
                {Qt::Key_End, 20 - page}, {Qt::Key_Home, 0},   {Qt::Key_Down, 1}, {Qt::Key_PageDown, 1 + page},
                {Qt::Key_Up, page},       {Qt::Key_PageUp, 0}, {Qt::Key_Up, 0},
            };
            for (const Step& step : steps) {
                QTest::keyClick(QApplication::focusWidget(), step.key);
                EXPECT_EQ(shownRows(list).first, step.firstShown) << QKeySequence(step.key).toString().toStdString();
                EXPECT_EQ(QApplication::focusWidget(), focus) << "the focus stays";
            }
        }
        QWidget* start = QApplication::focusWidget();
        // Six presses go round the three buttons twice and so end where they began.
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
        for (bool longLine : {false, true}) {
            if (longLine) {
                // A remote drive shows its label as the resource name, and 200 characters are too
                // wide for the view, which brings up the horizontal bar after the refresh.
                run.program.drives['C'].remote = true;
                run.program.drives['C'].label = std::string(200, 'w');
                QTest::mouseClick(control(main, 102), Qt::LeftButton);
                QTest::qWait(10);
                ASSERT_TRUE(list.horizontalScrollBar()->isVisible());
            }
            EXPECT_GT(list.viewport()->height(), 0);
            // The bar takes height from the view, so the fit must hold again with it. At a line
            // height of 16, a view of 128 passes and one of 120 leaves 8 over.
            EXPECT_EQ(list.viewport()->height() % list.lineHeight(), 0) << "long line: " << longLine;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QRect last = list.visualItemRect(list.item(list.count() - 1));
            EXPECT_EQ(last.bottom(), list.viewport()->rect().bottom()) << "the last line ends the view";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        }
    });
}

TEST(Keyboard, AMnemonicMovesTheFocusToItsButtonAndPressesIt)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    run.run([&](QDialog& main) {
        activate(main);
        // Starts on another button, so that the focus can be seen to move.
        control(main, 103)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTest::qWait(300); // the press shows for a moment before it acts
        EXPECT_EQ(QApplication::focusWidget(), control(main, 102));
        // One survey from opening the dialog and one from the button.
        EXPECT_EQ(run.program.surveys, 2);
    });
}

} // namespace
} // namespace kestra::testing
