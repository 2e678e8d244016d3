#pragma once

#include "agent/AgentInteractionReply.h"
#include "agent/AgentInteractionRequest.h"
#include "agent/UserClickRequest.h"
#include "agent/UserStepResumeOutcome.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kolvi {

// What a turn of the companion asks of the agent: a run of its loop, its task's end, the step it
// waits for the user to do, and the mission label of its answer. Main thread only.
class AgentSession {
public:
    virtual ~AgentSession() = default;

    virtual QCoro::Task<Result<AgentInteractionReply>> runNormalInteraction(AgentInteractionRequest request) = 0;
    // Ends the task; a confirmation or step that waits ends with it.
    virtual void resetAgentTask() = 0;

    virtual bool isAwaitingUserStep() const = 0;
    virtual std::optional<UserClickRequest> pendingUserClickRequest() const = 0;
    // The user's words, or how the step ended, let the waiting loop go on.
    virtual void resumeUserStep(const QString& spokenTranscript) = 0;
    virtual void resumeUserStep(UserStepResumeOutcome outcome) = 0;

    virtual std::optional<QString> missionText() const = 0;
    virtual void setMissionText(std::optional<QString> text) = 0;
    // The answer carried [MISSION-CONTINUE].
    virtual bool taskContinuesPrevious() const = 0;
};

} // namespace kolvi
