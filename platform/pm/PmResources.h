#pragma once

#include "platform/pm/PmTypes.h"

#include <cstddef>
#include <span>

// The program's own resources, as the resource compiler would bind them: dialog templates
// and pointers. The program binds them once (PmAdditions.h).
namespace kestra::pm {

// A presentation parameter: a colour as 0xRRGGBB, or a font as "size.face".
struct PRESPARAM {
    ULONG id = 0;
    ULONG rgb = 0;
    PCSZ text = nullptr;
};

// One window of a template. Positions and sizes in dialog units from the parent's lower left.
struct DLGTITEM {
    ULONG windowClass = 0;
    USHORT id = 0;
    PCSZ text = nullptr; // "#256" names a pointer resource for an SS_ICON static
    ULONG style = 0;
    SHORT x = 0;
    SHORT y = 0;
    SHORT cx = 0;
    SHORT cy = 0;
    std::span<const PRESPARAM> presParams = {};
    const void* ctlData = nullptr; // FRAMECDATA for the frame, SLDCDATA for a slider
};

struct DLGTEMPLATE {
    USHORT codepage = 850;
    DLGTITEM frame;
    std::span<const DLGTITEM> children; // template order: child order and tab order
};

// One image of a pointer: cx * cy palette indices, top row first; palette entries are
// 0xAARRGGBB, and those with alpha 0 are the mask. cxDisplay and cyDisplay name the display
// it is made for, 0 for any.
struct POINTERIMAGE {
    USHORT cx = 0;
    USHORT cy = 0;
    USHORT colours = 0;
    USHORT xHotspot = 0;
    USHORT yHotspot = 0;
    USHORT cxDisplay = 0;
    USHORT cyDisplay = 0;
    std::span<const ULONG> palette;
    std::span<const UCHAR> pixels;
};

struct POINTERRESOURCE {
    ULONG id = 0;
    std::span<const POINTERIMAGE> images;
};

} // namespace kestra::pm
