/*
 * Describes the help dialog as constant data: a frame template that points at a control table,
 * with an OK button, the icon and ten rows of text. The template is listed among the program's
 * resources, and the main dialog opens it by its id.
 */
#include "platform/pm/PmMessages.h"
#include "platform/pm/PmStyles.h"
#include "ui/Templates.h"

namespace kestra {
namespace {

using namespace pm;

constexpr ULONG textStatic = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP;

constexpr FRAMECDATA frameData{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU, 0, 0};

// Presentation Manager measures y from the bottom edge, so the usage text reads downwards from y
// 124 to 25 in steps of 11. Nine lines share usageLineId, so a lookup by that id cannot pick out
// one of them; the empty last line has an id of its own.
constexpr DLGTITEM controls[] = {
    {WC_BUTTON, DID_OK, "~Ok", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 336, 0, 40, 14},
    {WC_STATIC, 256, "#256", WS_VISIBLE | WS_GROUP | SS_ICON, 270, 0, 16, 15},
    {WC_STATIC, usageLineId, "USAGE: KESTRA [/k | /m] [/A | /S]", textStatic, 1, 124, 377, 8},
    {WC_STATIC, usageLineId, "   - When CDFS FS is dectected, drive capacity is not added", textStatic, 1, 113, 377, 8},
    {WC_STATIC, usageLineId, "   even if the drive is displayed", textStatic, 1, 102, 377, 8},
    {WC_STATIC, usageLineId, "   - Only disk C: to Z: are checked (local or remote mounted)", textStatic, 1, 91, 377,
     8},
    {WC_STATIC, usageLineId, "   - only FAT, HPFS, NFS, LAN and CDFS file systems have been tested", textStatic, 1, 80,
     377, 8},
    {WC_STATIC, usageLineId, "Options:", textStatic, 1, 69, 377, 8},
    {WC_STATIC, usageLineId, "   - use /K or /M to force display in 1.000 or 1.000.000 byte", textStatic, 1, 58, 377,
     8},
    {WC_STATIC, usageLineId, "   - use /A to include any detected dive. (/A forces /S)", textStatic, 1, 47, 377, 8},
    {WC_STATIC, usageLineId, "   - use /S to force display of remote and local drive in the same list", textStatic, 1,
     36, 377, 8},
    {WC_STATIC, helpLastLineId, "", textStatic, 1, 25, 377, 8},
};

} // namespace

const DLGTEMPLATE helpDialogTemplate{
    850,
    {WC_FRAME,
     static_cast<USHORT>(helpDialogId),
     "",
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
     2,
     35,
     379,
     137,
     {},
     &frameData},
    controls,
};

} // namespace kestra
