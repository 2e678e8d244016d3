#pragma once

#include "platform/x11/GlobalClickMonitor.h"

#include <memory>

union _XEvent;

namespace kolvi {

class X11Connection;

// Left-button presses seen as XInput2 raw events on the root window: every press of the session,
// whichever window it goes to.
class XInputClickMonitor : public GlobalClickMonitor {
public:
    XInputClickMonitor();
    ~XInputClickMonitor() override;

    bool start(std::function<void()> onPress) override;
    void stop() override;

private:
    void handleEvent(_XEvent& event);

    std::unique_ptr<X11Connection> m_connection;
    std::function<void()> m_onPress;
    int m_inputOpcode = 0;
};

} // namespace kolvi
