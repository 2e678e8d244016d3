#pragma once

#include "platform/ScheduledTask.h"

#include <memory>

namespace kolvi {

// The owner's hold on work scheduled on a Clock. The work is cancelled when the handle is
// destroyed or replaced, so an owner never has to remember to cancel it.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<ScheduledTask> task) : m_task(std::move(task)) { }
    TimerHandle(TimerHandle&& other) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    // Safe to call from inside the work itself, and more than once.
    void cancel();
    bool isActive() const { return m_task && m_task->isActive(); }

private:
    std::shared_ptr<ScheduledTask> m_task;
};

} // namespace kolvi
