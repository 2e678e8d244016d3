#pragma once

#include <functional>

namespace kolvi {

// Reports presses of the left mouse button anywhere on the desktop while it runs, without taking
// them from the window they go to. Where the user pressed is not reported; the handler runs on the
// main thread.
class GlobalClickMonitor {
public:
    virtual ~GlobalClickMonitor() = default;
    // False when the desktop offers no such events; nothing is reported then.
    virtual bool start(std::function<void()> onPress) = 0;
    virtual void stop() = 0;
};

} // namespace kolvi
