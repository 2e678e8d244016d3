#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>

namespace kolvi {

// The real clock: wall time and QTimers on the context's thread.
class SystemClock : public Clock {
public:
    SystemClock();

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    TimerHandle schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override;
    TimerHandle repeat(std::chrono::milliseconds interval, QObject* context, std::function<void()> fn) override;

private:
    TimerHandle start(std::chrono::milliseconds interval, bool singleShot, QObject* context, std::function<void()> fn);
    QElapsedTimer m_elapsed;
};

} // namespace kolvi
