#pragma once

class QWidget;

namespace kestra::pm {

// Tells the window manager what the frame of a dialog without a sizing border offers: its
// title bar, system menu and minimize button as its flags have them, and no resizing (on X11,
// through the Motif hints, which Qt always fills with resize handles). The window must exist.
void announceFixedFrame(QWidget& dialog);

} // namespace kestra::pm
