#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <chrono>
#include <sys/types.h>

namespace kolvi {

// Kills a process group after a delay, whoever in it is still alive then, even when the process
// that led it and its owner are gone: a member that ignores the request to end must not outlive
// the time it was given. Lives until it has fired, or until the program leaves, which kills the
// group at once.
class ProcessGroupKill : public QObject {
    Q_OBJECT
public:
    static void schedule(Clock& clock, std::chrono::milliseconds delay, pid_t group);
    ~ProcessGroupKill() override;

private:
    explicit ProcessGroupKill(pid_t group);
    void kill();

    pid_t m_group;
    bool m_done = false;
    TimerHandle m_timer;
};

} // namespace kolvi
