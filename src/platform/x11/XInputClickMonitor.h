#pragma once

#include "platform/x11/GlobalClickMonitor.h"

#include <memory>

union _XEvent;

namespace kolvi {

class X11Connection;

// Button presses or pointer motion seen as XInput2 raw events on the root window: every press or
// move of the session, whichever window it goes to.
class XInputClickMonitor : public GlobalClickMonitor {
public:
    XInputClickMonitor();
    ~XInputClickMonitor() override;

    bool start(Event event, std::function<void()> onEvent) override;
    void stop() override;

private:
    void handleEvent(_XEvent& event);
    bool isWatchedEvent(int type, int button) const;

    std::unique_ptr<X11Connection> m_connection;
    std::function<void()> m_onEvent;
    Event m_event = Event::leftButtonDown;
    int m_inputOpcode = 0;
};

} // namespace kolvi
