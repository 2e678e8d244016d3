#pragma once

#include "platform/FrontApplication.h"

#include <optional>

namespace kolvi {

// The process that owns the window the user works in: the EWMH active window when a window manager
// publishes one, else the window with X input focus; its _NET_WM_PID (looked up the parent chain,
// since focus often sits on a child of the top-level window). Each read is a few round trips on a
// connection of its own.
class X11FrontWindow {
public:
    virtual ~X11FrontWindow() = default;
    virtual std::optional<long long> processId() const;
    // The application of that window: its class name (WM_CLASS) as the application's name, or the
    // window's title when it has no class; as its identity the application id the window publishes
    // (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE), else its class. None when no window is in front.
    virtual std::optional<FrontApplication> frontApplication() const;
};

} // namespace kolvi
