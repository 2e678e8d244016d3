#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace kolvi {

// Returns a turn that has stopped making progress to rest. Every sign of progress re-arms it; it is
// paused (cancelled without re-arming) while the companion waits for the user to do a step.
class VoiceStateWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds delay{90};

    VoiceStateWatchdog(Clock& clock, std::function<void()> fire, QObject* parent = nullptr);

    // Starts the wait afresh, replacing one still running.
    void arm();
    void cancel();
    bool isArmed() const;

private:
    Clock& m_clock;
    std::function<void()> m_fire;
    TimerHandle m_task;
};

} // namespace kolvi
