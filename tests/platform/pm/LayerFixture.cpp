/*
 * Supplies the dialog, pointer images and scripted window procedure that tests of the PM layer
 * share. runTestDialog binds the resources, queues the test's steps on a timer and enters the
 * modal WinDlgBox, whose event loop then runs them. Meanwhile scriptedProc records each message it
 * gets in the one Script and lets the test's answer, if set, reply in place of the default.
 */
#include "tests/platform/pm/LayerFixture.h"
#include "tests/support/ShownDialog.h"

#include <QColor>
#include <QImage>

namespace kestra::pm::testing {
namespace {

constexpr SLDCDATA sliderData{sizeof(SLDCDATA), 11, 0, 0, 0};
constexpr FRAMECDATA frameData{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU, 0, 0};
constexpr PRESPARAM fixedFont[] = {{PP_FONTNAMESIZE, 0, "10.System Monospaced"},
                                   {PP_FOREGROUNDCOLOR, 0x102030, nullptr}};

constexpr DLGTITEM controls[] = {
    {WC_BUTTON, buttonId, "~Go & back", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 100, 0, 40, 14},
    {WC_BUTTON, helpId, "~Help", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP, 141, 0, 40, 14},
    {WC_LISTBOX, listId, nullptr, WS_VISIBLE | LS_HORZSCROLL, 0, 40, 200, 40},
    {WC_STATIC, textId, "first", WS_VISIBLE | SS_TEXT, 0, 80, 200, 8, fixedFont},
    {WC_SLIDER,
     sliderId,
     nullptr,
     WS_VISIBLE | SLS_OWNERDRAW | SLS_READONLY | SLS_RIBBONSTRIP,
     0,
     14,
     100,
     26,
     {},
     &sliderData},
    {WC_STATIC, iconStaticId, "#77", WS_VISIBLE | SS_ICON, 0, 0, 16, 14},
};

const DLGTEMPLATE testTemplate{
    850, {WC_FRAME, testDialogId, "", WS_VISIBLE | FS_DLGBORDER, 10, 10, 200, 90, {}, &frameData}, controls};

// One colour all over, with the mask's entry first in the palette.
struct Plain {
    // Palette entry 0 is the mask's and entry 1 the colour. Each pixel is one byte holding the
    // index 1, so a size of 32 needs 1024 bytes.
    explicit Plain(int size, QColor colour)
        : palette{0x00000000, colour.rgba()}
        , pixels(std::size_t(size) * size, 1)
    {
    }
    std::vector<ULONG> palette;
    std::vector<UCHAR> pixels;
};

} // namespace

// One object serves the whole test program. Nothing here clears it, so a test must reset messages
// and an answer left by an earlier one.
Script& script()
{
    static Script current;
    return current;
}

MRESULT scriptedProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Recorded before the answer runs, so the answer finds its own message last in the list.
    script().seen.push_back(Message{msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
    return script().answer ? script().answer(dialog, msg, mp1, mp2) : WinDefDlgProc(dialog, msg, mp1, mp2);
}

void bindTestResources()
{
    // Static, like the tables below, because the bound resources point to this data after the call
    // has returned.
    static const Plain small(32, Qt::red);
    static const Plain large(40, Qt::blue);
    static const Plain squeezed(32, Qt::green);
    static const Plain broken(8, Qt::black);
    static const UCHAR pastThePalette[64] = {7};
    // The last two images are malformed on purpose. One has a pixel of index 7 where the palette
    // has two entries; the other claims 16 by 16 pixels, 256 bytes, but brings the 64 of an 8 by 8
    // image.
    static const POINTERIMAGE images[] = {
        {32, 32, 16, 16, 16, 0, 0, small.palette, small.pixels},
        {40, 40, 256, 20, 20, 1024, 768, large.palette, large.pixels},
        {32, 32, 16, 16, 16, 640, 350, squeezed.palette, squeezed.pixels},
        {8, 8, 16, 4, 4, 0, 0, broken.palette, pastThePalette},
        {16, 16, 16, 8, 8, 0, 0, broken.palette, broken.pixels},
    };
    static const POINTERRESOURCE pointer{pointerId, images};
    static const DLGTEMPLATE* const dialogs[] = {&testTemplate};
    static const POINTERRESOURCE* const pointers[] = {&pointer};
    bindProgramResources(ProgramResources{dialogs, pointers});
}

ULONG runTestDialog(const std::function<void(QDialog& dialog)>& steps, void* createParams)
{
    bindTestResources();
    // Ends with this call, so it never fires in a later dialog when this one is not shown.
    QTimer shown;
    shown.setSingleShot(true);
    QObject::connect(&shown, &QTimer::timeout, [&steps] {
        // A QPointer, since the steps may close and destroy the dialog; it then turns null and the
        // dismissal below is passed over.
        QPointer<QDialog> dialog = kestra::testing::shownDialog();
        if (dialog.isNull()) {
            ADD_FAILURE() << "no dialog shown";
            return;
        }
        steps(*dialog);
        if (!dialog.isNull() && dialog->isVisible()) {
            WinDismissDlg(handleFromWidget(dialog), 0);
        }
    });
    // Must come before WinDlgBox, which does not return until the dialog is dismissed.
    shown.start(0);
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, scriptedProc, NULLHANDLE, testDialogId, createParams);
}

QWidget* child(QWidget& dialog, ULONG id)
{
    return widgetFromHandle(WinWindowFromID(handleFromWidget(&dialog), id));
}

} // namespace kestra::pm::testing
