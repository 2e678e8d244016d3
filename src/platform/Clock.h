#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace kolvi {

// A delayed or repeating piece of main-thread work that its owner can cancel.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

using ScheduledTaskPtr = std::shared_ptr<ScheduledTask>;

// Every "now" and every delay of the program goes through a Clock, so tests advance time
// (FakeClock) instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Monotonic time, for measuring intervals.
    virtual std::chrono::milliseconds monotonic() const = 0;

    // Runs fn once after delay on context's thread, unless cancelled or context is gone.
    virtual ScheduledTaskPtr schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) = 0;
    // Runs fn every interval until cancelled or context is gone.
    virtual ScheduledTaskPtr repeat(std::chrono::milliseconds interval, QObject* context, std::function<void()> fn) = 0;

    // The real clock, shared by the whole program.
    static Clock& system();
};

} // namespace kolvi
