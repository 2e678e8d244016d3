#pragma once

#include "agent/UserClickRequest.h"
#include "agent/UserStepResumeOutcome.h"
#include "companion/state/TurnContext.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "platform/Clock.h"
#include "speech/capture/CompanionScreenCapture.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class AgentSession;
class Pointing;
class GlobalClickMonitor;
class PointerTour;
class ScreenAnnotationPublisher;
class UserStepWatcher;
class VoiceState;
class VoiceStateWatchdog;
class YorbDebugLog;

// Shows a step the agent asks the user to do by hand and tells the agent when it is done. A
// pointing step sends the pointer to the target with the instruction as its caption (and a mark
// around it when the model gave its size); a drag is a mark at the grab point and an arrow to the
// drop point, and ends when the user says so. A click, right-click or hover near the target ends
// the other steps. The watchdog of the turn is paused while the user is at it.
class UserStepGuide : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds resumeDelay{350};
    static inline const QString speechSuffix = QStringLiteral("  ·  say “done” when you are");

    struct Collaborators {
        Clock& clock;
        YorbDebugLog& log;
        PointerTour& pointer;
        ScreenAnnotationPublisher& annotations;
        VoiceStateWatchdog& watchdog;
        // Where the mouse pointer is now, in global coordinates.
        std::function<QPointF()> pointerLocation;
        // Every screen's frame in global coordinates, the main screen first.
        std::function<QList<QRectF>()> screenFrames;
        // The last turn's capture of the screen that held the pointer.
        const TurnContext& context;
        // The step the agent waits for now, and the end of its wait.
        AgentSession& agent;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        // Shows the overlay when it is hidden, without its first-appearance welcome.
        Pointing& pointing;
    };

    UserStepGuide(Collaborators collaborators, std::unique_ptr<GlobalClickMonitor> monitor, QObject* parent = nullptr);
    ~UserStepGuide() override;

    // Every value of the agent's pending request: a step to show, or none when it is over.
    void handleUserStepRequest(const std::optional<UserClickRequest>& request);
    void stopAgentClickMonitor();
    bool isAgentClickMonitorActive() const;

private:
    struct Scale {
        double sx = 1;
        double sy = 1;
    };

    void showDrag(const UserClickRequest& request, const CompanionScreenCapture& capture, Scale scale);
    void showPointingStep(const UserClickRequest& request, const std::optional<CompanionScreenCapture>& capture,
                          Scale scale);
    void enterStep();
    // Watches the mouse for the pending step at the pointer's target; nothing for a step that ends
    // by speech or when nothing is pointed at.
    void installAgentClickMonitor();
    // The user did the step: the agent goes on a moment later, if the step is still the current one.
    void resumeUserStep(UserStepResumeOutcome::Kind outcome);
    std::optional<QRectF> stepScreen(const std::optional<CompanionScreenCapture>& capture) const;

    Collaborators m_collaborators;
    std::unique_ptr<UserStepWatcher> m_watcher;
    // Counts the steps shown; m_currentStep is 0 while none is.
    quint64 m_stepCount = 0;
    quint64 m_currentStep = 0;
    TimerHandle m_delayedResume;
};

} // namespace kolvi
