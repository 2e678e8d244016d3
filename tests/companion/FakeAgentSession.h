#pragma once

#include "agent/AgentSession.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace kolvi::test {

// The agent, for a part tested on its own: what the part asks of it joins the list the test reads
// ("reset agent", "resume step: <words>", "mission off"), and what it answers is set by the test.
class FakeAgentSession : public AgentSession {
public:
    using Run = std::function<QCoro::Task<Result<AgentInteractionReply>>(AgentInteractionRequest request)>;

    explicit FakeAgentSession(QStringList& calls, Run run = {}) : m_calls(calls), m_run(std::move(run)) { }

    QCoro::Task<Result<AgentInteractionReply>> runNormalInteraction(AgentInteractionRequest request) override
    {
        return m_run(std::move(request));
    }
    void resetAgentTask() override
    {
        m_calls << QStringLiteral("reset agent");
        if (onReset)
            onReset();
    }
    bool isAwaitingUserStep() const override { return awaitingUserStep; }
    std::optional<UserClickRequest> pendingUserClickRequest() const override { return pending; }
    void resumeUserStep(const QString& spokenTranscript) override
    {
        m_calls << QStringLiteral("resume step: ") + spokenTranscript;
    }
    void resumeUserStep(UserStepResumeOutcome outcome) override
    {
        resumed.append(std::move(outcome));
        if (onResumed)
            onResumed();
    }
    std::optional<QString> missionText() const override { return mission; }
    void setMissionText(std::optional<QString> text) override
    {
        mission = std::move(text);
        if (!mission)
            m_calls << QStringLiteral("mission off");
    }
    bool taskContinuesPrevious() const override { return continuesPrevious; }

    bool awaitingUserStep = false;
    std::optional<UserClickRequest> pending;
    QList<UserStepResumeOutcome> resumed;
    std::optional<QString> mission;
    bool continuesPrevious = false;
    std::function<void()> onReset;
    // After a resume by a click, right-click or hover has been kept.
    std::function<void()> onResumed;

private:
    QStringList& m_calls;
    Run m_run;
};

} // namespace kolvi::test
