#pragma once

class QWindow;

namespace kolvi {

// Puts a window on every workspace of the desktop (sticky, on desktop 0xFFFFFFFF) and keeps it out
// of the taskbar and the pager, as heads-up windows that belong to no workspace are. Does nothing
// off X11.
class X11WindowWorkspaces {
public:
    // Called before each time the window is mapped (a window manager drops the properties when the
    // window is withdrawn).
    static void showOnEveryWorkspace(QWindow* window);
};

} // namespace kolvi
