/*
 * Opens the main dialog on scripted drives and reads it through Qt's accessibility interfaces, the
 * way a screen reader does. Drives and options have to be set before run.run(), since the checks
 * happen in the callback it is given, while the dialog exists. The callback finds controls by
 * their numeric id and compares names, values and descriptions with whole phrases, so a change of
 * wording in the dialog shows up here.
 */
#include "tests/ui/WindowedHarness.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QKeySequence>
#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kestra::testing {
namespace {

using namespace pm;

// A missing interface is reported with its id, but the test goes on and null is returned, so a
// caller that needs more than the report must check before using it. Qt keeps ownership of the
// interface; callers must not delete it.
QAccessibleInterface* accessibleOf(QDialog& main, ULONG id)
{
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control(main, id));
    EXPECT_NE(shown, nullptr) << id;
    return shown;
}

// The cells of a list's accessible table, in row order.
std::vector<QAccessibleInterface*> cells(QAccessibleInterface& list)
{
    std::vector<QAccessibleInterface*> found;
    for (int index = 0; index < list.childCount(); ++index) {
        // Null children and those with another role, such as headers, are passed over, so the
        // result can be shorter than childCount().
        QAccessibleInterface* each = list.child(index);
        if (each != nullptr && each->role() == QAccessible::ListItem) {
            found.push_back(each);
        }
    }
    return found;
}

TEST(Accessibility, NamesGaugeValueAndDrivesInWords)
{
    WindowedRun run;
    run.program.drives = localDrives(2);
    run.program.drives['D'].label = "DATA";
    run.program.drives['D'].serial = 0x5E1F0A2C;
    ScriptedDrive remote;
    remote.remote = true;
    remote.fsName = "sshfs";
    remote.label = "backup@nas:/srv/backup";
    remote.mountPoint = "/mnt/nas backup";
    run.program.drives['E'] = remote;
    // With this option the local drives and the remote one come as three lines without totals. The
    // test below leaves it alone and gets a totals line after each block.
    run.survey->sameListOption = 'S';
    run.run([&](QDialog& main) {
        QAccessibleInterface* gauge = accessibleOf(main, 105);
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
        EXPECT_EQ(gauge->text(QAccessible::Name), u"Space in use"_qs);
        EXPECT_TRUE(gauge->state().readOnly);
        QAccessibleValueInterface* value = gauge->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 100);
        // On C: 2,457,600,000 of 4,096,000,000 bytes are used, exactly 60%. Adding D: gives about
        // 60.07%, which is still 60 as a whole number.
        EXPECT_EQ(value->currentValue().toInt(), 60);
        EXPECT_EQ(gauge->text(QAccessible::Value), u"60%"_qs);

        EXPECT_EQ(accessibleOf(main, 256)->text(QAccessible::Name), u"KESTRA"_qs);
        struct Button {
            ULONG id;
            const char16_t* name;
            Qt::Key mnemonic;
        };
        for (const Button& button :
             {Button{102, u"Refresh", Qt::Key_R}, Button{103, u"Quit", Qt::Key_Q}, Button{107, u"Help", Qt::Key_H}}) {
            QAccessibleInterface* pressed = accessibleOf(main, button.id);
            EXPECT_EQ(pressed->role(), QAccessible::Button);
            EXPECT_EQ(pressed->text(QAccessible::Name), QString::fromUtf16(button.name));
            QAccessibleActionInterface* press = pressed->actionInterface();
            ASSERT_NE(press, nullptr);
            QStringList keys = press->keyBindingsForAction(QAccessibleActionInterface::pressAction());
            // Each button must offer exactly one shortcut. Both sides are compared as key
            // sequences, so the spelling of the binding's text does not matter.
            ASSERT_EQ(keys.size(), 1);
            EXPECT_EQ(QKeySequence(keys.front()), QKeySequence(Qt::ALT | button.mnemonic));
        }

        QAccessibleInterface* list = accessibleOf(main, 101);
        EXPECT_EQ(list->text(QAccessible::Name), u"Drives"_qs);
        std::vector<QAccessibleInterface*> lines = cells(*list);
        ASSERT_EQ(lines.size(), 3u);
        // The phrases below spell out figures in bytes, so they hold only with this unit; stopping
        // here avoids a row of misleading text differences.
        ASSERT_EQ(run.survey->unitOption, 'B');
        // C: has more free space, 1,638,400,000 against 1,634,304,000 bytes, while D: has the
        // larger capacity, so the two remarks fall on different lines. The serial 0x5E1F0A2C is
        // read as 5E1F:0A2C. The remote drive has its resource in place of label and serial, and
        // mount points go into the description.
        EXPECT_EQ(
            lines[0]->text(QAccessible::Name),
            u"C:, capacity 4,096,000,000 bytes, free space 1,638,400,000 bytes, EXT4, label DISK0, serial 1234:ABCD, "
            u"most free"_qs);
        EXPECT_EQ(lines[0]->text(QAccessible::Description), u"/"_qs);
        EXPECT_EQ(
            lines[1]->text(QAccessible::Name),
            u"D:, capacity 4,100,096,000 bytes, free space 1,634,304,000 bytes, EXT4, label DATA, serial 5E1F:0A2C, "
            u"largest"_qs);
        EXPECT_EQ(
            lines[2]->text(QAccessible::Name),
            u"E:, capacity 4,096,000 bytes, free space 1,024,000 bytes, sshfs, remote resource backup@nas:/srv/backup"_qs);
        EXPECT_EQ(lines[2]->text(QAccessible::Description), u"/mnt/nas backup"_qs);
        for (QAccessibleInterface* line : lines) {
            // Names must stay plain words: no '>' and no two blanks in a row, such as column
            // padding would leave.
            EXPECT_FALSE(line->text(QAccessible::Name).contains(u'>'));
            EXPECT_FALSE(line->text(QAccessible::Name).contains(u"  "_qs));
        }
    });
}

TEST(Accessibility, TotalsCaptionsAndRulerInWordsAndSeparatorsAreNoItems)
{
    WindowedRun run;
    run.program.drives = localDrives(1);
    ScriptedDrive remote;
    remote.remote = true;
    remote.fsName = "nfs4";
    remote.label = "nas:/export";
    run.program.drives['D'] = remote;
    run.run([&](QDialog& main) {
        QAccessibleInterface* list = accessibleOf(main, 101);
        std::vector<QAccessibleInterface*> lines = cells(*list);
        ASSERT_EQ(list->childCount(), 4) << "local line, its totals, remote line, its totals: separators are no items";
        ASSERT_EQ(lines.size(), 4u);
        for (QAccessibleInterface* line : lines) {
            EXPECT_EQ(line->actionInterface(), nullptr) << "a line offers no action";
            EXPECT_FALSE(line->text(QAccessible::Name).contains(u"--"_qs));
        }
        // Only the end of the phrase is fixed. With a single local drive the block's total equals
        // that drive's own figures.
        const QString local = lines[1]->text(QAccessible::Name);
        EXPECT_TRUE(local.endsWith(u", capacity 4,096,000,000 bytes, free space 1,638,400,000 bytes"_qs))
            << local.toStdString();
        EXPECT_FALSE(local.startsWith(u' '));
        EXPECT_FALSE(local.contains(u"  "_qs));
        EXPECT_NE(local, lines[3]->text(QAccessible::Name)) << "each block says which total it is";
        EXPECT_EQ(accessibleOf(main, 110)->text(QAccessible::Name), u"Figures in bytes"_qs);
        // The column captions are joined by single blanks, without the spacing that lines them up
        // on screen.
        EXPECT_EQ(accessibleOf(main, 108)->text(QAccessible::Name),
                  u"Drive Capacity Free space FS name Label and serial / remote resource"_qs);
        const QString grand = accessibleOf(main, 106)->text(QAccessible::Name);
        // Only the opening words are checked, so the grand total's figures can change without
        // breaking this test.
        EXPECT_TRUE(grand.startsWith(u"total of all counted drives, capacity "_qs)) << grand.toStdString();
        EXPECT_TRUE(grand.contains(u", capacity "_qs)) << grand.toStdString();
    });
}

} // namespace
} // namespace kestra::testing
