#pragma once

namespace kestra {

// Whether a screen answers: QT_QPA_PLATFORM's platforms where it names any (xcb and wayland
// asked, eglfs, linuxfb and vnc trusted, offscreen and minimal no screen), else DISPLAY or
// WAYLAND_DISPLAY. Where none does, the program writes text instead.
bool windowSystemAvailable();

} // namespace kestra
