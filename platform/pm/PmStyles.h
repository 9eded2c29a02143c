/*
 * Gives the numbers that dialog templates and message box calls are built from, and the two
 * control data records a template item points at through ctlData. Window styles lie in the upper
 * 16 bits and class styles in the lower 16, so both fit together in one ULONG. Classes reuse each
 * other's bits: 0x0100 is BS_HELP on a button and SLS_RIBBONSTRIP on a slider, so a class style
 * means something only beside its window class.
 */
#pragma once

#include "platform/pm/PmTypes.h"

// Window classes, styles, frame flags and presentation parameters of dialog templates.
namespace kestra::pm {

inline constexpr ULONG WC_FRAME = 0xFFFF0001;
inline constexpr ULONG WC_BUTTON = 0xFFFF0003;
inline constexpr ULONG WC_STATIC = 0xFFFF0005;
inline constexpr ULONG WC_LISTBOX = 0xFFFF0007;
inline constexpr ULONG WC_SLIDER = 0xFFFF0026;

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

inline constexpr ULONG FS_DLGBORDER = 0x00000080;

inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;

inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_HELP = 0x0100;
inline constexpr ULONG BS_DEFAULT = 0x0400;

inline constexpr ULONG SS_TEXT = 0x0001;
// Contains the bit of SS_TEXT (3 & 1 is 1), so a bit test for SS_TEXT matches an icon too.
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_TOP = 0x0000;

inline constexpr ULONG LS_HORZSCROLL = 0x0010;

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_ERROR = 0x0040;
inline constexpr ULONG MB_MOVEABLE = 0x4000;
inline constexpr ULONG MBID_OK = 1;

inline constexpr ULONG SLS_HORIZONTAL = 0x0000;
inline constexpr ULONG SLS_BOTTOM = 0x0002;
inline constexpr ULONG SLS_HOMELEFT = 0x0000;
inline constexpr ULONG SLS_PRIMARYSCALE1 = 0x0000;
inline constexpr ULONG SLS_SNAPTOINCREMENT = 0x0008;
inline constexpr ULONG SLS_OWNERDRAW = 0x0040;
inline constexpr ULONG SLS_READONLY = 0x0080;
inline constexpr ULONG SLS_RIBBONSTRIP = 0x0100;

// Ids, not flags: 1, 3, 5 and 7 share the lowest bit, so applyPresParams compares whole values.
inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_HILITEFOREGROUNDCOLOR = 5;
inline constexpr ULONG PP_HILITEBACKGROUNDCOLOR = 7;
inline constexpr ULONG PP_FONTNAMESIZE = 15;

// Control data of a frame and of a slider.
struct FRAMECDATA {
    // The default fills in the record's size, alignment padding included, so it follows when a
    // field is added.
    USHORT cb = sizeof(FRAMECDATA);
    ULONG flCreateFlags = 0;
    USHORT hmodResources = 0;
    USHORT idResources = 0;
};

struct SLDCDATA {
    ULONG cbSize = sizeof(SLDCDATA);
    USHORT usScale1Increments = 0;
    USHORT usScale1Spacing = 0;
    USHORT usScale2Increments = 0;
    USHORT usScale2Spacing = 0;
};

} // namespace kestra::pm
