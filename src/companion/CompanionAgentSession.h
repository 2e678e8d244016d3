#pragma once

#include "agent/AgentSession.h"

namespace kolvi {

class CompanionManager;

// The agent as the parts of a turn reach it: the coordinator's agent manager, made when first asked
// for, since its model client opens its connection when made.
class CompanionAgentSession : public AgentSession {
public:
    explicit CompanionAgentSession(CompanionManager& companion);

    QCoro::Task<Result<AgentInteractionReply>> runNormalInteraction(AgentInteractionRequest request) override;
    void resetAgentTask() override;
    bool isAwaitingUserStep() const override;
    std::optional<UserClickRequest> pendingUserClickRequest() const override;
    void resumeUserStep(const QString& spokenTranscript) override;
    void resumeUserStep(UserStepResumeOutcome outcome) override;
    std::optional<QString> missionText() const override;
    void setMissionText(std::optional<QString> text) override;
    bool taskContinuesPrevious() const override;

private:
    AgentSession& agent() const;

    CompanionManager& m_companion;
};

} // namespace kolvi
