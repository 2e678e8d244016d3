/*
 * Holds the published state of one agent run and the two points where that run waits for the user.
 * Setters go through publish(), which emits only on a real change. Each wait stores a continuation
 * and then publishes its request; an answer empties the stored continuation and resumes it, so the
 * coroutine wakes on a later turn of the event loop. Runs are numbered by m_loopGeneration:
 * beginLoop() hands out the number, and endLoop() from a run that a reset has let go of is
 * ignored. The number also keeps a delayed finish from clearing a newer run's state.
 */
#include "agent/YorbAgentManager.h"

#include "agent/AgentToolUseLoop.h"
#include "agent/ClaudeAgentTurnSender.h"

#include <QJsonValue>

namespace kolvi {

YorbAgentManager::YorbAgentManager(ClaudeAPI& claudeAPI, AuthManager& authManager, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_claudeAPI(claudeAPI)
    , m_authManager(authManager)
    , m_clock(clock)
    , m_sharedClientSender(std::make_unique<ClaudeAgentTurnSender>(claudeAPI))
{
    m_loopServices.model = m_sharedClientSender.get();
}

template <typename T> void YorbAgentManager::publish(T& field, T value, void (YorbAgentManager::*signal)())
{
    if (field == value)
        return;
    // Assigned before either signal, so a directly connected slot already reads the new value.
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void YorbAgentManager::resetAgentTask()
{
    // The run loses the manager and the step list empties before the waits are resumed. The
    // resumes are queued, so the loop wakes only after this whole reset and finds both done.
    releaseLoop();
    clearRunningState();
    setMissionText(std::nullopt);
    denyPendingConfirmation();
    resumeUserStepContinuation();
}

void YorbAgentManager::releaseLoop()
{
    if (!m_isLoopRunning)
        return;
    m_isLoopRunning = false;
    // With run 1 active the number becomes 2 here and the next beginLoop() hands out 3, so a late
    // endLoop(1) matches nothing.
    ++m_loopGeneration;
}

void YorbAgentManager::finishAgentTask()
{
    clearRunningState();
}

// Withdraws only what is shown; stored continuations stay, which is why resetAgentTask() resumes
// them itself.
void YorbAgentManager::clearRunningState()
{
    setRunningAgentTask(false);
    setAgentSteps({});
    setPendingConfirmationRequest(std::nullopt);
    setPendingUserClickRequest(std::nullopt);
}

void YorbAgentManager::resumeUserStep(const QString& spokenTranscript)
{
    if (!m_userClickContinuation)
        return;
    m_pendingStepResumeOutcome = UserStepResumeOutcome::spokeTranscript(spokenTranscript);
    setPendingUserClickRequest(std::nullopt);
    resumeUserStepContinuation();
}

void YorbAgentManager::resumeUserStep(UserStepResumeOutcome outcome)
{
    m_pendingStepResumeOutcome = std::move(outcome);
    setPendingUserClickRequest(std::nullopt);
    resumeUserStepContinuation();
}

void YorbAgentManager::answerConfirmation(const QUuid& requestID, bool allowed)
{
    // A click meant for an earlier request carries that request's id, so it can't allow the
    // command that replaced it.
    if (requestID != m_confirmationRequestID)
        return;
    // The field is emptied before the loop can run again, so a second answer finds nothing.
    if (auto continuation = std::exchange(m_commandConfirmationContinuation, std::nullopt))
        continuation->resume(allowed);
}

void YorbAgentManager::resumeUserStepContinuation()
{
    if (auto continuation = std::exchange(m_userClickContinuation, std::nullopt))
        continuation->resume({});
}

void YorbAgentManager::denyPendingConfirmation()
{
    answerConfirmation(m_confirmationRequestID, false);
}

YorbAgentManager::UserStepWait YorbAgentManager::awaitUserStep(const QJsonObject& input, double x, double y,
                                                               const QString& label, std::optional<double> toX,
                                                               std::optional<double> toY, UserStepWaitMode waitFor)
{
    // Only JSON numbers count: 120 gives 120.0, while "120" as a string or a missing key gives
    // none.
    auto number = [&input](const QString& key) -> std::optional<double> {
        const QJsonValue value = input.value(key);
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    };
    UserClickRequest request{x, y, number(QStringLiteral("w")), number(QStringLiteral("h")), label, toX, toY, waitFor};
    // The lambda runs at co_await, not at this call, so it takes request by value.
    return UserStepWait(this, [this, request](UserStepWait::Continuation continuation) {
        // The earlier wait must be resumed before its continuation is overwritten, or its
        // coroutine would stay suspended.
        resumeUserStepContinuation();
        m_userClickContinuation = std::move(continuation);
        setPendingUserClickRequest(request);
    });
}

YorbAgentManager::ConfirmationWait
YorbAgentManager::awaitCommandConfirmation(const QString& title, const QString& command, const QString& riskReason)
{
    return ConfirmationWait(this,
                            [this, request = AgentConfirmationRequest{QUuid::createUuid(), command, riskReason, title}](
                                ConfirmationWait::Continuation continuation) {
                                // Runs while the stored id and continuation are still the earlier
                                // request's. After the next two lines it would deny the new
                                // request instead.
                                denyPendingConfirmation();
                                m_commandConfirmationContinuation = std::move(continuation);
                                m_confirmationRequestID = request.id;
                                setPendingConfirmationRequest(request);
                            });
}

UserStepWaitMode YorbAgentManager::parseWaitMode(std::optional<double> toX, std::optional<double> toY,
                                                 const QJsonObject& input)
{
    // Both coordinates are needed for a drag; with toX alone the choice falls to wait_for.
    if (toX && toY)
        return UserStepWaitMode::userSaysContinue;
    const QJsonValue waitFor = input.value(QStringLiteral("wait_for"));
    if (!waitFor.isString())
        return UserStepWaitMode::click;
    // "Right-Click" becomes "right-click" and matches below; " hover" with a leading space matches
    // nothing and ends as click.
    const QString mode = waitFor.toString().toLower();
    if (mode == QStringLiteral("continue"))
        return UserStepWaitMode::userSaysContinue;
    if (mode == QStringLiteral("hover"))
        return UserStepWaitMode::hover;
    if (mode == QStringLiteral("right_click") || mode == QStringLiteral("rightclick")
        || mode == QStringLiteral("right-click"))
        return UserStepWaitMode::rightClick;
    return UserStepWaitMode::click;
}

QCoro::Task<Result<AgentInteractionReply>> YorbAgentManager::runNormalInteraction(AgentInteractionRequest request)
{
    if (!request.cancel)
        request.cancel = CancelToken::create();
    // The loop object lives in this coroutine's frame, so awaiting run() here, rather than
    // returning its task, keeps it alive until the run ends.
    AgentToolUseLoop loop(*this, m_loopServices, m_clock, std::move(request));
    co_return co_await loop.run();
}

std::optional<quint64> YorbAgentManager::beginLoop()
{
    if (m_isLoopRunning)
        return std::nullopt;
    m_isLoopRunning = true;
    ++m_loopGeneration;
    m_delayedFinish.cancel();
    return m_loopGeneration;
}

void YorbAgentManager::endLoop(quint64 loop, bool endedNormally)
{
    if (!isCurrentLoop(loop))
        return;
    m_isLoopRunning = false;
    if (!endedNormally || !m_isRunningAgentTask)
        return;
    m_delayedFinish = m_clock.schedule(delayedFinishDelay, this, [this, generation = m_loopGeneration] {
        if (generation == m_loopGeneration && !m_isLoopRunning)
            finishAgentTask();
    });
}

void YorbAgentManager::setRunningAgentTask(bool running)
{
    publish(m_isRunningAgentTask, running, &YorbAgentManager::isRunningAgentTaskChanged);
}

void YorbAgentManager::setAgentSteps(QList<AgentStep> steps)
{
    publish(m_agentSteps, std::move(steps), &YorbAgentManager::agentStepsChanged);
}

void YorbAgentManager::appendAgentStep(AgentStep step)
{
    // Works on a copy: changed in place, the field would equal the value passed to publish() and
    // no signal would go out.
    QList<AgentStep> steps = m_agentSteps;
    steps.append(std::move(step));
    setAgentSteps(std::move(steps));
}

void YorbAgentManager::updateAgentStep(const AgentStep& step)
{
    QList<AgentStep> steps = m_agentSteps;
    for (AgentStep& row : steps) {
        if (row.id == step.id)
            row = step;
    }
    setAgentSteps(std::move(steps));
}

void YorbAgentManager::setMissionText(std::optional<QString> text)
{
    publish(m_missionText, std::move(text), &YorbAgentManager::missionTextChanged);
}

void YorbAgentManager::setTaskContinuesPrevious(bool continues)
{
    publish(m_taskContinuesPrevious, continues, &YorbAgentManager::taskContinuesPreviousChanged);
}

void YorbAgentManager::setPendingConfirmationRequest(std::optional<AgentConfirmationRequest> request)
{
    publish(m_pendingConfirmationRequest, std::move(request), &YorbAgentManager::pendingConfirmationRequestChanged);
}

void YorbAgentManager::setPendingUserClickRequest(std::optional<UserClickRequest> request)
{
    publish(m_pendingUserClickRequest, std::move(request), &YorbAgentManager::pendingUserClickRequestChanged);
}

} // namespace kolvi
