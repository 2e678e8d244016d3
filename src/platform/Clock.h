#pragma once

#include "platform/TimerHandle.h"

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>

namespace kolvi {

// Every "now" and every delay of the program goes through a Clock, so tests advance time
// (FakeClock) instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Monotonic time, for measuring intervals.
    virtual std::chrono::milliseconds monotonic() const = 0;

    // Runs fn once after delay on context's thread, unless the handle is gone or cancelled, or
    // context is gone.
    [[nodiscard]] virtual TimerHandle schedule(std::chrono::milliseconds delay, QObject* context,
                                               std::function<void()> fn) = 0;
    // Runs fn every interval until the handle is gone or cancelled, or context is gone.
    [[nodiscard]] virtual TimerHandle repeat(std::chrono::milliseconds interval, QObject* context,
                                             std::function<void()> fn) = 0;

    // The real clock, shared by the whole program.
    static Clock& system();
};

} // namespace kolvi
