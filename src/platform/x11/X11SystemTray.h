#pragma once

namespace kolvi {

// The older kind of tray, into which icons are embedded as X windows: the desktop's tray owns the
// selection _NET_SYSTEM_TRAY_S<screen>. Asking costs two trips to the X server.
class X11SystemTray {
public:
    // False off X11.
    static bool isPresent();
};

} // namespace kolvi
