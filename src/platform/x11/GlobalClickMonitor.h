#pragma once

#include <functional>

namespace kolvi {

// Reports one kind of pointer event anywhere on the desktop while it runs, without taking it from
// the window it goes to. Where the event happened is not reported (read the pointer when it
// matters); the handler runs on the main thread.
class GlobalClickMonitor {
public:
    enum class Event { leftButtonDown, rightButtonDown, pointerMoved };

    virtual ~GlobalClickMonitor() = default;
    // False when the desktop offers no such events; nothing is reported then. A monitor reports
    // one kind of event at a time: starting again replaces what it reported before.
    virtual bool start(Event event, std::function<void()> onEvent) = 0;
    virtual void stop() = 0;
};

} // namespace kolvi
