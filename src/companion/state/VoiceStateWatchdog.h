#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <chrono>

namespace kolvi {

// Returns a turn that has stopped making progress to rest. Every sign of progress re-arms it; it is
// paused (cancelled without re-arming) while the companion waits for the user to do a step.
class VoiceStateWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds delay{90};

    explicit VoiceStateWatchdog(Clock& clock, QObject* parent = nullptr);

    // Starts the wait afresh, replacing one still running.
    void arm();
    void cancel();
    bool isArmed() const;

signals:
    // The wait ran out with no sign of progress.
    void fired();

private:
    Clock& m_clock;
    TimerHandle m_task;
};

} // namespace kolvi
