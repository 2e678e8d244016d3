#pragma once

#include "agent/AgentConfirmationRequest.h"
#include "agent/AgentInteractionReply.h"
#include "agent/AgentInteractionRequest.h"
#include "agent/AgentLoopServices.h"
#include "agent/AgentSession.h"
#include "agent/AgentStep.h"
#include "agent/AgentTurnSending.h"
#include "agent/UserClickRequest.h"
#include "agent/UserStepResumeOutcome.h"
#include "agent/UserWait.h"
#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "tools/framework/YorbToolMode.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace kolvi {

class AuthManager;
class ClaudeAPI;

// The main-thread owner of the agent loop: it publishes what the loop is doing (whether a task runs,
// its step list, the mission label, the command waiting for Allow or Deny, the step the user is
// asked to do) and holds the loop's two waits for the user, each resumed exactly once.
class YorbAgentManager : public QObject, public AgentSession {
    Q_OBJECT
    Q_PROPERTY(bool isRunningAgentTask READ isRunningAgentTask NOTIFY isRunningAgentTaskChanged)
    Q_PROPERTY(QList<kolvi::AgentStep> agentSteps READ agentSteps NOTIFY agentStepsChanged)
    Q_PROPERTY(std::optional<QString> missionText READ missionText NOTIFY missionTextChanged)
    Q_PROPERTY(bool taskContinuesPrevious READ taskContinuesPrevious NOTIFY taskContinuesPreviousChanged)
    Q_PROPERTY(std::optional<kolvi::AgentConfirmationRequest> pendingConfirmationRequest READ pendingConfirmationRequest
                   NOTIFY pendingConfirmationRequestChanged)
    Q_PROPERTY(std::optional<kolvi::UserClickRequest> pendingUserClickRequest READ pendingUserClickRequest NOTIFY
                   pendingUserClickRequestChanged)
public:
    using ConfirmationWait = UserWait<bool>;
    // A user step delivers no value: how it ended is in pendingStepResumeOutcome().
    using UserStepWait = UserWait<std::monostate>;

    static constexpr int maximumToolCallIterationsPerInteraction = 15;
    // A loop that ends with the task still running leaves it on screen this long.
    static constexpr std::chrono::milliseconds delayedFinishDelay{2500};

    YorbAgentManager(ClaudeAPI& claudeAPI, AuthManager& authManager, Clock& clock, QObject* parent = nullptr);

    bool isRunningAgentTask() const { return m_isRunningAgentTask; }
    QList<AgentStep> agentSteps() const { return m_agentSteps; }
    std::optional<QString> missionText() const override { return m_missionText; }
    bool taskContinuesPrevious() const override { return m_taskContinuesPrevious; }
    std::optional<AgentConfirmationRequest> pendingConfirmationRequest() const { return m_pendingConfirmationRequest; }
    std::optional<UserClickRequest> pendingUserClickRequest() const override { return m_pendingUserClickRequest; }
    // A user step is awaited exactly while this is true; spoken words then resume it.
    bool isAwaitingUserStep() const override { return m_userClickContinuation.has_value(); }
    bool isAwaitingConfirmation() const { return m_commandConfirmationContinuation.has_value(); }
    std::optional<UserStepResumeOutcome> pendingStepResumeOutcome() const { return m_pendingStepResumeOutcome; }

    ClaudeAPI& claudeAPI() const { return m_claudeAPI; }
    AuthManager& authManager() const { return m_authManager; }

    // Ends whatever the manager is doing; a loop waiting for the user is resumed and, finding the
    // step list empty, ends as cancelled (a pending confirmation receives Deny).
    void resetAgentTask() override;
    // Clears the running state after a task ended normally; keeps the mission label.
    void finishAgentTask();
    // Ends an awaited user step by speech; nothing happens while no step is awaited.
    void resumeUserStep(const QString& spokenTranscript) override;
    // Ends an awaited user step by a click, right-click or hover; the outcome is kept even when no
    // step is awaited.
    void resumeUserStep(UserStepResumeOutcome outcome) override;
    // The panel's Allow (true) or Deny (false) for the request with requestID; an answer to any
    // other request, or a second answer, is ignored.
    void answerConfirmation(const QUuid& requestID, bool allowed);

    // The loop's two waits. The continuation is stored before the request is published, so an
    // observer of the request already finds the wait in place. A wait that replaces an unanswered
    // one resumes the earlier with Deny or an empty outcome first.
    UserStepWait awaitUserStep(const QJsonObject& input, double x, double y, const QString& label,
                               std::optional<double> toX, std::optional<double> toY, UserStepWaitMode waitFor);
    ConfirmationWait awaitCommandConfirmation(const QString& title, const QString& command, const QString& riskReason);

    // What ends a user step: a drag waits for the user's word; otherwise "wait_for", compared whole
    // after lower-casing (no trimming).
    static UserStepWaitMode parseWaitMode(std::optional<double> toX, std::optional<double> toY,
                                          const QJsonObject& input);

    // One agent turn: the conversation goes to the model with the tools of toolMode, the tool calls
    // of each reply run one after another, until a reply without tools, the cap on model calls or a
    // reset. A model failure is returned unchanged; a reset or cancel while a tool runs or the user
    // is asked ends as cancelled. Refused while another run is under way.
    QCoro::Task<Result<AgentInteractionReply>> runNormalInteraction(AgentInteractionRequest request) override;

    // The model client, tool executor, catalogue, log and panel opening the loop works with; the
    // model client is the shared one until replaced.
    void setLoopServices(AgentLoopServices services) { m_loopServices = std::move(services); }
    const AgentLoopServices& loopServices() const { return m_loopServices; }

    // One run of the loop. beginLoop() refuses (none) while another run is under way, withdraws the
    // delayed finish of an earlier run and hands out the run's number; endLoop() finishes a task left
    // running after delayedFinishDelay (unless a newer run has begun by then) when the run ended
    // normally. A reset lets go of the run at once: a call it still waits for may finish on its own,
    // but the run no longer owns the manager (isCurrentLoop() is false) and a new run may begin.
    std::optional<quint64> beginLoop();
    void endLoop(quint64 loop, bool endedNormally = true);
    bool isLoopRunning() const { return m_isLoopRunning; }
    bool isCurrentLoop(quint64 loop) const { return m_isLoopRunning && loop == m_loopGeneration; }

    // The loop's writes to the published state.
    void setRunningAgentTask(bool running);
    void setAgentSteps(QList<AgentStep> steps);
    void appendAgentStep(AgentStep step);
    // Changes the row with the step's id; nothing when the list no longer holds it.
    void updateAgentStep(const AgentStep& step);
    void setMissionText(std::optional<QString> text) override;
    void setTaskContinuesPrevious(bool continues);
    void setPendingConfirmationRequest(std::optional<AgentConfirmationRequest> request);
    void clearPendingStepResumeOutcome() { m_pendingStepResumeOutcome.reset(); }

signals:
    void isRunningAgentTaskChanged();
    void agentStepsChanged();
    void missionTextChanged();
    void taskContinuesPreviousChanged();
    void pendingConfirmationRequestChanged();
    void pendingUserClickRequestChanged();
    // After any published property changed.
    void changed();

private:
    void setPendingUserClickRequest(std::optional<UserClickRequest> request);
    void clearRunningState();
    void releaseLoop();
    void resumeUserStepContinuation();
    void denyPendingConfirmation();
    template <typename T> void publish(T& field, T value, void (YorbAgentManager::*signal)());

    ClaudeAPI& m_claudeAPI;
    AuthManager& m_authManager;
    Clock& m_clock;
    bool m_isRunningAgentTask = false;
    QList<AgentStep> m_agentSteps;
    std::optional<QString> m_missionText;
    bool m_taskContinuesPrevious = false;
    std::optional<AgentConfirmationRequest> m_pendingConfirmationRequest;
    std::optional<UserClickRequest> m_pendingUserClickRequest;
    std::optional<ConfirmationWait::Continuation> m_commandConfirmationContinuation;
    QUuid m_confirmationRequestID;
    std::optional<UserStepWait::Continuation> m_userClickContinuation;
    std::optional<UserStepResumeOutcome> m_pendingStepResumeOutcome;
    std::unique_ptr<AgentTurnSending> m_sharedClientSender;
    AgentLoopServices m_loopServices;
    bool m_isLoopRunning = false;
    quint64 m_loopGeneration = 0;
    TimerHandle m_delayedFinish;
};

} // namespace kolvi
