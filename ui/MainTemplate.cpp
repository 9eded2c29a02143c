/*
 * Lays out the main dialog as constant data: a frame template with its control table, presentation
 * parameters and slider data. The text lines start empty and are filled while the dialog runs,
 * through their ids.
 */
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmStyles.h"
#include "ui/Templates.h"

namespace kestra {
namespace {

using namespace pm;

constexpr ULONG textStatic = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP;

constexpr FRAMECDATA frameData{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_NOBYTEALIGN, 0, 0};

// 101 increments give the arm positions 0 to 100.
constexpr SLDCDATA gaugeData{sizeof(SLDCDATA), 101, 0, 0, 0};

// The highlight background equals the list background, both 0xCCCCCC, so a selected row does not
// stand out by its background. The monospaced font, shared with the captions and ruler, keeps the
// columns in line.
constexpr PRESPARAM listParams[] = {
    {PP_BACKGROUNDCOLOR, 0xCCCCCC, nullptr},
    {PP_HILITEFOREGROUNDCOLOR, 0x000000, nullptr},
    {PP_HILITEBACKGROUNDCOLOR, 0xCCCCCC, nullptr},
    {PP_FONTNAMESIZE, 0, "10.System Monospaced"},
};

constexpr PRESPARAM reportTextParams[] = {
    {PP_FOREGROUNDCOLOR, 0x000000, nullptr},
    {PP_FONTNAMESIZE, 0, "10.System Monospaced"},
};

constexpr PRESPARAM gaugeParams[] = {
    {PP_FONTNAMESIZE, 0, "10.System Monospaced"},
};

// y counts from the bottom: the gauge fills 0 to 28, the grand total 32 to 40, the list 43 to 110,
// the ruler 112 to 120 and the captions 120 to 128, inside a frame 131 high.
constexpr DLGTITEM controls[] = {
    {WC_BUTTON, refreshCommand, "~Refresh", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 361, 0, 40, 14},
    {WC_BUTTON, quitCommand, "~Quit", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 320, 0, 40, 14},
    {WC_BUTTON, helpButtonId, "~Help", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP, 361, 16, 40, 14},
    {WC_STATIC, 256, "#256", WS_VISIBLE | WS_GROUP | SS_ICON, 268, 0, 16, 15},
    {WC_LISTBOX, reportListId, nullptr, WS_VISIBLE | LS_HORZSCROLL, 1, 43, 434, 67, listParams},
    {WC_STATIC, columnCaptionsId, "", textStatic, 2, 120, 427, 8, reportTextParams},
    {WC_STATIC, unitRulerId, "", textStatic, 2, 112, 427, 8, reportTextParams},
    {WC_SLIDER, gaugeId, nullptr,
     WS_VISIBLE | SLS_HORIZONTAL | SLS_BOTTOM | SLS_HOMELEFT | SLS_PRIMARYSCALE1 | SLS_SNAPTOINCREMENT | SLS_OWNERDRAW
         | SLS_READONLY | SLS_RIBBONSTRIP,
     20, 0, 240, 28, gaugeParams, &gaugeData},
    {WC_STATIC, grandTotalLineId, "", textStatic, 2, 32, 427, 8, reportTextParams},
};

} // namespace

const DLGTEMPLATE mainDialogTemplate{
    850,
    {WC_FRAME,
     static_cast<USHORT>(mainDialogId),
     "",
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
     1,
     1,
     437,
     131,
     {},
     &frameData},
    controls,
};

} // namespace kestra
