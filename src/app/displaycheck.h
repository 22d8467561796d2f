#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace displaycheck {

// Why the window could not be shown with this environment on a system whose windows go to an X server or
// a Wayland compositor, in one line for stderr; empty when a display may be there. It reads what Qt's
// platforms read: QT_QPA_PLATFORM (a list of platforms, tried in order) and the display each of xcb and
// wayland connects to. Other platforms (offscreen, vnc, eglfs ...) need no display to be named.
[[nodiscard]] QString missingDisplay(const QProcessEnvironment &environment);

} // namespace displaycheck
