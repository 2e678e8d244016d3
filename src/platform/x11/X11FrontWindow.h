#pragma once

#include <optional>

namespace kolvi {

// The process that owns the window the user works in: the EWMH active window when a window manager
// publishes one, else the window with X input focus; its _NET_WM_PID (looked up the parent chain,
// since focus often sits on a child of the top-level window).
class X11FrontWindow {
public:
    virtual ~X11FrontWindow() = default;
    virtual std::optional<long long> processId() const;
};

} // namespace kolvi
