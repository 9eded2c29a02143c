#pragma once

#include "platform/pm/PmTypes.h"

// Messages, their parameter values and the structures they carry.
namespace kestra::pm {

inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_HELP = 0x0022;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_DRAWITEM = 0x0037;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_SETICON = 0x0041;
// The first message number a program may give its own messages.
inline constexpr ULONG WM_USER = 0x1000;

// Command sources, the low word of a WM_COMMAND's or WM_HELP's second parameter.
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_OTHER = 0;

inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;

// List box.
inline constexpr ULONG LM_INSERTITEM = 0x0161;
inline constexpr ULONG LM_DELETEALL = 0x016E;
inline constexpr SHORT LIT_END = -1;

// Slider.
inline constexpr ULONG SLM_SETSLIDERINFO = 0x0369;
inline constexpr ULONG SLM_SETTICKSIZE = 0x036A;
inline constexpr ULONG SLM_SETSCALETEXT = 0x036C;
inline constexpr USHORT SMA_SHAFTDIMENSIONS = 0x0000;
inline constexpr USHORT SMA_SLIDERARMPOSITION = 0x0003;
inline constexpr USHORT SMA_RANGEVALUE = 0x0000;
inline constexpr USHORT SMA_INCREMENTVALUE = 0x0001;
inline constexpr USHORT SMA_SETALLTICKS = 0xFFFF;
// Parts of a slider that its owner may draw (OWNERITEM idItem).
inline constexpr LONG SDA_RIBBONSTRIP = 1;
inline constexpr LONG SDA_SLIDERSHAFT = 2;
inline constexpr LONG SDA_BACKGROUND = 3;
inline constexpr LONG SDA_SLIDERARM = 4;

// Menu.
inline constexpr ULONG MM_DELETEITEM = 0x0182;
inline constexpr ULONG MM_QUERYITEM = 0x0183;
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
inline constexpr ULONG MM_QUERYITEMATTR = 0x0191;
inline constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0194;
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr SHORT MIT_ERROR = -1;

// System commands, the ids of the system menu's items.
inline constexpr USHORT SC_SIZE = 0x8000;
inline constexpr USHORT SC_MOVE = 0x8001;
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_MAXIMIZE = 0x8003;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_RESTORE = 0x8008;
inline constexpr USHORT SC_SYSMENU = 0x800A;
inline constexpr USHORT SC_TASKMANAGER = 0x8011;

// Frame controls.
inline constexpr USHORT FID_SYSMENU = 0x8002;

// Colour indices.
inline constexpr LONG CLR_GREEN = 4;

struct OWNERITEM {
    HWND hwnd = NULLHANDLE;
    HPS hps = NULLHANDLE;
    ULONG fsState = 0;
    ULONG fsAttribute = 0;
    ULONG fsStateOld = 0;
    ULONG fsAttributeOld = 0;
    RECTL rclItem;
    LONG idItem = 0;
    ULONG hItem = 0;
};

struct MENUITEM {
    SHORT iPosition = 0;
    USHORT afStyle = 0;
    USHORT afAttribute = 0;
    USHORT id = 0;
    HWND hwndSubMenu = NULLHANDLE;
    ULONG hItem = 0;
};

// A Window List entry.
inline constexpr ULONG MAXNAMEL = 60;
inline constexpr ULONG SWL_VISIBLE = 0x04;
inline constexpr ULONG SWL_JUMPABLE = 0x02;

struct SWCNTRL {
    HWND hwnd = NULLHANDLE;
    HWND hwndIcon = NULLHANDLE;
    HPROGRAM hprog = NULLHANDLE;
    PID idProcess = 0;
    ULONG idSession = 0;
    ULONG uchVisibility = 0;
    ULONG fbJump = 0;
    CHAR szSwtitle[MAXNAMEL + 4] = {};
    ULONG bProgType = 0;
};

} // namespace kestra::pm
