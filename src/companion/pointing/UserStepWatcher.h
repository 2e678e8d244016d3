#pragma once

#include "agent/UserClickRequest.h"
#include "agent/UserStepResumeOutcome.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class GlobalClickMonitor;

// Watches the mouse for the end of a step the user does by hand: a click or right-click on the
// target, or the pointer resting on it. Where the pointer is counts when an event is handled, not
// where the event happened.
class UserStepWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds hoverDwell{450};

    struct Collaborators {
        Clock& clock;
        // Where the pointer is now, in global coordinates.
        std::function<QPointF()> pointerLocation;
        // The user did the step on the target.
        std::function<void(UserStepResumeOutcome::Kind)> stepDone;
        // A click landed away from the target; the step goes on.
        std::function<void()> clickAway;
    };

    UserStepWatcher(Collaborators collaborators, std::unique_ptr<GlobalClickMonitor> monitor,
                    QObject* parent = nullptr);
    ~UserStepWatcher() override;

    // One watch at a time. False when one runs already, when the step ends by speech, or when the
    // desktop refused the monitor; then nothing is marked as watching and a later step may try again.
    bool watch(UserStepWaitMode mode, QPointF target);
    // Ends the watch and the dwell; afterwards nothing is reported, not even an event already seen.
    void stop();
    bool isActive() const { return m_outcome.has_value(); }

private:
    bool isPointerNear() const;
    void handleEvent();
    void updateHoverDwell(bool isNearTarget);

    Collaborators m_collaborators;
    std::unique_ptr<GlobalClickMonitor> m_monitor;
    std::optional<UserStepResumeOutcome::Kind> m_outcome;
    QPointF m_target;
    // Tells the events of the current watch from those of an earlier one still on their way.
    quint64 m_watchNumber = 0;
    TimerHandle m_hoverDwellTimer;
};

} // namespace kolvi
