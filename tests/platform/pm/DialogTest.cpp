/*
 * Runs dialogs with a scripted procedure and checks the messages it receives, their order and the
 * value the dialog returns. Mouse, keyboard and close events go to the Qt widgets; script().seen
 * records what reaches the procedure, and script().answer lets a test reply in its own way,
 * passing the rest on to WinDefDlgProc. A dialog ends when it is dismissed, and the dismissal
 * value becomes the result of the call that ran it. The last tests call window functions with
 * handles that are invalid or already released.
 */
#include "tests/platform/pm/LayerFixture.h"

#include <QKeySequence>
#include <QPushButton>

#include <QtTest/QTest>
#include <algorithm>
#include <iterator>

namespace kestra::pm::testing {
namespace {

// What the procedure saw apart from painting, which comes whenever the window system likes.
std::vector<Message> messagesSeen()
{
    std::vector<Message> seen;
    std::copy_if(script().seen.begin(), script().seen.end(), std::back_inserter(seen),
                 [](const Message& message) { return message.msg != WM_DRAWITEM; });
    return seen;
}

class DialogTest : public ::testing::Test {
protected:
    // The record and the answer are shared by all tests, so each starts from an empty script.
    void SetUp() override { script() = Script{}; }
    void TearDown() override { script() = Script{}; }
};

TEST_F(DialogTest, InitDlgComesFirstWithTheCreationParametersAndTheDismissalIsTheResult)
{
    // Only its address matters: it must arrive unchanged in the second parameter of WM_INITDLG.
    int parameters = 0;
    script().answer = [](HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_COMMAND) {
            // A value unlike any button id, so that the result can only come from this call.
            WinDismissDlg(dialog, 4711);
            return MRFROMLONG(0);
        }
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    };
    ULONG result = runTestDialog(
        [](QDialog& dialog) {
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(child(dialog, buttonId), Qt::LeftButton);
        },
        &parameters);
    EXPECT_EQ(result, 4711u);
    ASSERT_FALSE(script().seen.empty());
    EXPECT_EQ(script().seen.front().msg, WM_INITDLG);
    EXPECT_EQ(script().seen.front().mp2, LONGFROMMP(MPFROMP(&parameters)));
}

TEST_F(DialogTest, DismissedWhileInitializingItIsNeverShown)
{
    script().answer = [](HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
        // Dismissed before it is shown, the dialog must not run the function given to
        // runTestDialog, but the value 9 still has to be returned.
        if (msg == WM_INITDLG) {
            WinDismissDlg(dialog, 9);
            return MRFROMLONG(FALSE);
        }
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    };
    bool shown = false;
    EXPECT_EQ(runTestDialog([&shown](QDialog&) { shown = true; }), 9u);
    EXPECT_FALSE(shown);
}

TEST_F(DialogTest, UnknownTemplateOrForeignModuleIsAnError)
{
    bindTestResources();
    // First a template id that does not exist, then a module other than NULLHANDLE with a good id.
    // Both give 0xFFFF, Presentation Manager's error result, and the procedure is not even sent
    // WM_INITDLG.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, scriptedProc, NULLHANDLE, 12345, nullptr), 0xFFFFu);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, scriptedProc, 42, testDialogId, nullptr), 0xFFFFu);
    EXPECT_TRUE(script().seen.empty());
}

// What reaches the procedure for each way of working the dialog, and what the default
// dialog handling then does with it.
struct InputCase {
    const char* name;
    std::function<void(QDialog&)> act;
    Message expected;
    ULONG result; // of WinDlgBox, the default handling having dismissed the dialog
};

TEST_F(DialogTest, InputBecomesMessagesAndTheDefaultHandlingDismisses)
{
    const InputCase cases[] = {
        {"Escape",
         [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
         {WM_COMMAND, DID_CANCEL, ULONG{CMDSRC_OTHER}},
         DID_CANCEL},
        {"push button",
         [](QDialog& d) { QTest::mouseClick(child(d, buttonId), Qt::LeftButton); },
         {WM_COMMAND, buttonId, ULONG{CMDSRC_PUSHBUTTON}},
         buttonId},
        {"Enter presses the default button",
         [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
         {WM_COMMAND, buttonId, ULONG{CMDSRC_PUSHBUTTON}},
         buttonId},
        {"frame close", [](QDialog& d) { d.close(); }, {WM_CLOSE, 0, 0}, DID_CANCEL},
    };
    for (const InputCase& input : cases) {
        // Every case starts with an empty record; the count of two further down depends on it.
        script() = Script{};
        ULONG result = runTestDialog([&input](QDialog& dialog) {
            input.act(dialog);
            // The dismissal takes effect during the input itself: the dialog is already hidden
            // when the act returns.
            EXPECT_FALSE(dialog.isVisible()) << input.name;
        });
        EXPECT_EQ(result, input.result) << input.name;
        std::vector<Message> seenNow = messagesSeen();
        // WM_INITDLG and the one message the input causes. A second message for the same input,
        // such as a close after Escape, would show here.
        ASSERT_EQ(seenNow.size(), 2u) << input.name;
        const Message& seen = seenNow.back();
        EXPECT_EQ(seen.msg, input.expected.msg) << input.name;
        EXPECT_EQ(seen.mp1, input.expected.mp1) << input.name;
        // Only the low half, the source of the command, is compared. The high half tells in
        // Presentation Manager whether a pointing device was used, and the cases mix mouse and
        // keyboard.
        EXPECT_EQ(seen.mp2 & 0xFFFF, input.expected.mp2) << input.name;
    }
}

TEST_F(DialogTest, TildeInAButtonTextIsItsAltMnemonic)
{
    runTestDialog([](QDialog& dialog) {
        auto* button = dynamic_cast<QPushButton*>(child(dialog, buttonId));
        ASSERT_NE(button, nullptr);
        // The tilde becomes Qt's "&", and an ampersand that belongs to the text is doubled so that
        // Qt shows it and does not take it for a second mnemonic.
        EXPECT_EQ(button->text(), u"&Go && back"_qs);
        EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_G));
    });
}

TEST_F(DialogTest, HelpButtonSendsHelpAndTheDialogStays)
{
    runTestDialog([](QDialog& dialog) {
        QTest::mouseClick(child(dialog, helpId), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
    });
    std::vector<Message> seen = messagesSeen();
    // Exactly two: unlike an ordinary push button, the help button sends no WM_COMMAND, which the
    // default handling would answer by dismissing the dialog.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_INITDLG);
    EXPECT_EQ(seen[1].msg, WM_HELP);
    EXPECT_EQ(seen[1].mp1, helpId);
}

TEST_F(DialogTest, TextsIconAndSwitchEntry)
{
    // The pointer is loaded before a dialog is run, so the resources have to be bound here.
    bindTestResources();
    HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, pointerId);
    ASSERT_NE(pointer, NULLHANDLE);
    runTestDialog([pointer](QDialog& dialog) {
        HWND window = handleFromWidget(&dialog);
        // Split before the "e", which is a hex digit and would otherwise be read as part of the
        // escape.
        EXPECT_EQ(WinSetWindowText(window,
                                   "Gr\xC3\xBC\xC3\x9F"
                                   "e"),
                  TRUE);
        EXPECT_EQ(dialog.windowTitle(), u"Grüße"_qs);
        EXPECT_EQ(WinSetDlgItemText(window, buttonId, "~Stop"), TRUE);
        EXPECT_EQ(static_cast<QPushButton*>(child(dialog, buttonId))->text(), u"&Stop"_qs);
        // No child has this id, so the call must report failure.
        EXPECT_EQ(WinSetDlgItemText(window, 999, "nobody"), FALSE);

        WinDefDlgProc(window, WM_SETICON, MPFROMHWND(pointer), MPVOID());
        EXPECT_FALSE(dialog.windowIcon().isNull());

        SWCNTRL entry;
        entry.hwnd = window;
        // With the whole field filled, reading the title must stop at the end of the array: the
        // text expected below has exactly its size.
        std::fill(std::begin(entry.szSwtitle), std::end(entry.szSwtitle), 'x'); // no terminator
        EXPECT_NE(WinAddSwitchEntry(&entry), NULLHANDLE);
        EXPECT_EQ(dialog.windowIconText(), QString(sizeof entry.szSwtitle, u'x'));
        // The switch entry sets only the icon text; the window title remains as it was.
        EXPECT_EQ(dialog.windowTitle(), u"Grüße"_qs);

        PID process = 0;
        EXPECT_EQ(WinQueryWindowProcess(window, &process, nullptr), TRUE);
        EXPECT_EQ(process, static_cast<PID>(QCoreApplication::applicationPid()));
    });
    // The pointer outlives the dialog that used it as its icon and is released by the caller. A
    // second release finds no such handle and says so.
    EXPECT_EQ(WinDestroyPointer(pointer), TRUE);
    EXPECT_EQ(WinDestroyPointer(pointer), FALSE);
}

TEST_F(DialogTest, HandlesOfNoWindowAnswerNothing)
{
    EXPECT_EQ(WinWindowFromID(NULLHANDLE, buttonId), NULLHANDLE);
    // Not zero, yet no window has it: an unknown handle is answered with 0, just like a null one.
    EXPECT_EQ(WinSendMsg(0x7FFFFFFF, LM_DELETEALL, MPVOID(), MPVOID()), MRFROMLONG(0));
    EXPECT_EQ(WinSetWindowText(NULLHANDLE, "x"), FALSE);
    EXPECT_EQ(WinDismissDlg(NULLHANDLE, 0), FALSE);
    EXPECT_EQ(WinFillRect(NULLHANDLE, nullptr, CLR_GREEN), FALSE);
    EXPECT_EQ(WinAddSwitchEntry(nullptr), NULLHANDLE);
}

TEST_F(DialogTest, SessionHandlesAreReleasedOnce)
{
    HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    // A queue needs a valid session handle, even though another queue already exists.
    EXPECT_EQ(WinCreateMsgQueue(NULLHANDLE, 0), NULLHANDLE);
    EXPECT_EQ(WinDestroyMsgQueue(hmq), TRUE);
    // A released handle is unknown from then on, so releasing it again reports FALSE; the same
    // holds for the session below. The queue goes before the session it was made for.
    EXPECT_EQ(WinDestroyMsgQueue(hmq), FALSE);
    EXPECT_EQ(WinTerminate(hab), TRUE);
    EXPECT_EQ(WinTerminate(hab), FALSE);
    EXPECT_NE(QApplication::instance(), nullptr) << "the application made before is left alone";
}

} // namespace
} // namespace kestra::pm::testing
