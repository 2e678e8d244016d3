#pragma once

namespace kolvi {

// A delayed or repeating piece of work as a Clock keeps it; owners hold it through a TimerHandle.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

} // namespace kolvi
