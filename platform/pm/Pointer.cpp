/*
 * Turns bound pointer resources into Qt icons and lends them out under HPOINTER handles.
 * WinLoadPointer builds an icon through iconFromResource and stores it in a table; iconFromPointer
 * reads it there until WinDestroyPointer takes it out.
 */
#include "platform/pm/Pointer.h"

#include "platform/pm/CallObserver.h"
#include "platform/pm/HandleTable.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/Resources.h"

#include <QImage>
#include <QList>
#include <algorithm>

namespace kestra::pm {
namespace {

HandleTable<QIcon>& pointers()
{
    static HandleTable<QIcon> table;
    return table;
}

} // namespace

QIcon iconFromResource(ULONG id)
{
    QIcon icon;
    const POINTERRESOURCE* resource = findPointerResource(id);
    if (resource == nullptr) {
        return icon;
    }
    for (const POINTERIMAGE& image : resource->images) {
        // Today's displays have square pixels: an image drawn for a display with tall ones
        // (a 640 x 350 one, say) would show squeezed.
        bool squarePixels = image.cxDisplay * 3 == image.cyDisplay * 4;
        // 640 x 480 passes, as 640 * 3 and 480 * 4 are both 1920; 640 x 350 gives 1920 against
        // 1400 and is skipped. A cxDisplay of 0 lets the image through.
        if (image.cxDisplay != 0 && !squarePixels) {
            continue;
        }
        // The copy below reads cx * cy bytes and each byte indexes the colour table, so an image
        // failing either test is left out.
        bool whole = image.pixels.size() == std::size_t{image.cx} * image.cy
            && std::all_of(image.pixels.begin(), image.pixels.end(),
                           [&image](UCHAR index) { return index < image.palette.size(); });
        if (!whole) {
            continue;
        }
        QImage picture(image.cx, image.cy, QImage::Format_Indexed8);
        picture.setColorTable(QList<QRgb>(image.palette.begin(), image.palette.end()));
        for (int row = 0; row < image.cy; ++row) {
            // Copied row by row because QImage pads its lines to four bytes: a row 30 wide takes
            // 32.
            std::copy_n(image.pixels.data() + std::size_t{image.cx} * static_cast<std::size_t>(row), image.cx,
                        picture.scanLine(row));
        }
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

QIcon iconFromPointer(HPOINTER pointer)
{
    return pointers().find(pointer);
}

HPOINTER WinLoadPointer(HWND, HMODULE module, ULONG id)
{
    // A resource without a usable image still gets a handle, to an empty icon.
    if (module != NULLHANDLE || findPointerResource(id) == nullptr) {
        return NULLHANDLE;
    }
    HPOINTER pointer = pointers().add(iconFromResource(id));
    noteCall("WinLoadPointer", pointer);
    return pointer;
}

BOOL WinDestroyPointer(HPOINTER pointer)
{
    noteCall("WinDestroyPointer", pointer);
    return pointers().remove(pointer) ? TRUE : FALSE;
}

} // namespace kestra::pm
