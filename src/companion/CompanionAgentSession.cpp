/*
 * Passes each call on to the coordinator's agent manager and keeps no agent state of its own. The
 * manager is looked up again for every call, so this object can be built in the coordinator's
 * constructor and handed to the turn runner without making the agent manager yet.
 */
#include "companion/CompanionAgentSession.h"

#include "agent/YorbAgentManager.h"
#include "companion/CompanionManager.h"

namespace kolvi {

CompanionAgentSession::CompanionAgentSession(CompanionManager& companion) : m_companion(companion)
{
}

AgentSession& CompanionAgentSession::agent() const
{
    // Even a plain query such as isAwaitingUserStep goes through here and can therefore be the
    // call that makes the manager.
    return m_companion.yorbAgentManager();
}

QCoro::Task<Result<AgentInteractionReply>> CompanionAgentSession::runNormalInteraction(AgentInteractionRequest request)
{
    return agent().runNormalInteraction(std::move(request));
}

void CompanionAgentSession::resetAgentTask()
{
    agent().resetAgentTask();
}

bool CompanionAgentSession::isAwaitingUserStep() const
{
    return agent().isAwaitingUserStep();
}

std::optional<UserClickRequest> CompanionAgentSession::pendingUserClickRequest() const
{
    return agent().pendingUserClickRequest();
}

void CompanionAgentSession::resumeUserStep(const QString& spokenTranscript)
{
    agent().resumeUserStep(spokenTranscript);
}

void CompanionAgentSession::resumeUserStep(UserStepResumeOutcome outcome)
{
    agent().resumeUserStep(std::move(outcome));
}

std::optional<QString> CompanionAgentSession::missionText() const
{
    return agent().missionText();
}

void CompanionAgentSession::setMissionText(std::optional<QString> text)
{
    agent().setMissionText(std::move(text));
}

bool CompanionAgentSession::taskContinuesPrevious() const
{
    return agent().taskContinuesPrevious();
}

} // namespace kolvi
