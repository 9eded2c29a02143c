/*
 * Builds a five-word property from the dialog's Qt window flags and writes it to its X window over
 * Qt's own connection. Moving and a border are the starting set, and the flags only add bits to
 * it. Without an X11 connection, or without the atom, the window is left as it is.
 */
#include "platform/pm/FrameHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kestra::pm {
namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t MWM_HINTS_FUNCTIONS = 1;
constexpr std::uint32_t MWM_HINTS_DECORATIONS = 2;
constexpr std::uint32_t MWM_FUNC_MOVE = 4;
constexpr std::uint32_t MWM_FUNC_MINIMIZE = 8;
constexpr std::uint32_t MWM_FUNC_CLOSE = 32;
constexpr std::uint32_t MWM_DECOR_BORDER = 2;
constexpr std::uint32_t MWM_DECOR_TITLE = 8;
constexpr std::uint32_t MWM_DECOR_MENU = 16;
constexpr std::uint32_t MWM_DECOR_MINIMIZE = 32;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    // The request has only_if_exists 0, so the server creates a missing atom and XCB_ATOM_NONE is
    // left for a failed request. The reply belongs to the caller; free accepts null.
    xcb_atom_t atom = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

void announceFixedFrame(QWidget& dialog)
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const Qt::WindowFlags flags = dialog.windowFlags();
    std::uint32_t functions = MWM_FUNC_MOVE;
    std::uint32_t decorations = MWM_DECOR_BORDER;
    if (flags.testFlag(Qt::WindowTitleHint)) {
        decorations |= MWM_DECOR_TITLE;
    }
    if (flags.testFlag(Qt::WindowSystemMenuHint)) {
        decorations |= MWM_DECOR_MENU;
    }
    if (flags.testFlag(Qt::WindowCloseButtonHint)) {
        functions |= MWM_FUNC_CLOSE;
    }
    if (flags.testFlag(Qt::WindowMinimizeButtonHint)) {
        functions |= MWM_FUNC_MINIMIZE;
        decorations |= MWM_DECOR_MINIMIZE;
    }
    // A dialog with just the title and close button hints gives {3, 36, 10, 0, 0}.
    const std::uint32_t hints[5] = {MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, functions, decorations, 0, 0};
    const xcb_atom_t motif = atomNamed(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) {
        return;
    }
    // The length 5 counts 32-bit elements, not bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(dialog.winId()), motif, motif, 32,
                        5, hints);
    // xcb buffers requests, so without the flush the property could wait unsent.
    xcb_flush(connection);
}

} // namespace kestra::pm
