/*
 * Runs one exchange with the model: send the conversation, run the tool calls of the reply in
 * order, append their results and send again, until a reply ends the turn or the cap is reached.
 * run() claims the manager's loop around loop(), and runToolCall() leads each call to a user step,
 * a confirmation or direct execution. Each call has a row in the manager's step list, found by id.
 * Waits can outlast the manager, the loop or the row, so the code tests for that after them before
 * it goes on.
 */
#include "agent/AgentToolUseLoop.h"

#include "agent/AgentMessages.h"
#include "platform/GraphemeText.h"
#include "platform/LogText.h"
#include "tools/framework/AgentToolExecuting.h"

#include <QJsonValue>

namespace kolvi {

namespace {

using Category = YorbDebugLog::Category;

const QString requestUserStepTool = QStringLiteral("request_user_step");
const QString endTurn = QStringLiteral("end_turn");

// A missing key and a value of another type both give nothing, so the string "12" counts as absent
// and the caller picks the default.
std::optional<double> number(const QJsonObject& input, const QString& key)
{
    const QJsonValue value = input.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// The id pairs the result with the call it answers. The content is a plain string for user steps
// and denials, and an array of blocks when it comes from answer().
QJsonObject toolResult(const QString& toolUseID, const QJsonValue& content, bool isError)
{
    return {{QStringLiteral("type"), QStringLiteral("tool_result")},
            {QStringLiteral("tool_use_id"), toolUseID},
            {QStringLiteral("content"), content},
            {QStringLiteral("is_error"), isError}};
}

// The first text goes into the step's row for the user, the second back to the model.
struct StepAnswer {
    QString resultSummary;
    QString toolResultText;
};

StepAnswer stepAnswer(const std::optional<UserStepResumeOutcome>& outcome)
{
    // A wait that left no outcome is treated as a click. That case leaves the switch and takes the
    // return below it.
    switch (outcome ? outcome->kind : UserStepResumeOutcome::clicked) {
    case UserStepResumeOutcome::clicked:
        break;
    case UserStepResumeOutcome::rightClicked:
        return {
            QStringLiteral("user right-clicked"),
            QStringLiteral("The user right-clicked the spot you pointed at. Take a fresh screenshot before the next "
                           "step — there is probably a context menu open, and where it opened is something only "
                           "the screenshot can tell you.")};
    case UserStepResumeOutcome::hovered:
        return {QStringLiteral("user hovered"),
                QStringLiteral("The user is hovering over the spot you pointed at, without having clicked it. Take a "
                               "fresh screenshot to see what appeared, then give the next step — and remember the "
                               "cursor is being held there, so the next step is whatever follows from that, not a "
                               "repeat of it.")};
    case UserStepResumeOutcome::spoke:
        // The row gets at most the first 40 characters of what was said; the text for the model is
        // made without that cut.
        return {QStringLiteral("user said: ") + GraphemeText::left(outcome->transcript, 40),
                QStringLiteral("The user said: ") + LogText::quoted(outcome->transcript) + QStringLiteral(". ")
                    + QStringLiteral("If they indicate they are done, take a fresh screenshot and give the next step. ")
                    + QStringLiteral("If they are confused, stuck, or asking a question, answer it and re-explain ")
                    + QStringLiteral("THIS step differently — do not advance.")};
    }
    return {QStringLiteral("user clicked"),
            QStringLiteral("The user clicked the requested location. The screen state may have changed — take a "
                           "screenshot to see the result, then give the next step.")};
}

} // namespace

AgentToolUseLoop::AgentToolUseLoop(YorbAgentManager& manager, const AgentLoopServices& services, Clock& clock,
                                   AgentInteractionRequest request)
    : m_manager(&manager)
    , m_services(services)
    , m_clock(clock)
    , m_request(std::move(request))
    , m_startTime(clock.monotonic())
{
}

QCoro::Task<Result<AgentInteractionReply>> AgentToolUseLoop::run()
{
    // Tested before beginLoop, so this failure leaves no loop claimed.
    if (!m_services.model || !m_services.toolExecutor)
        co_return Result<AgentInteractionReply>::failure(Error::described(
            QStringLiteral("YorbAgentManager"), 1, QStringLiteral("The agent's tools are not set up.")));
    const std::optional<quint64> begun = m_manager->beginLoop();
    if (!begun)
        co_return Result<AgentInteractionReply>::failure(Error::described(
            QStringLiteral("YorbAgentManager"), 2, QStringLiteral("Another agent turn is still running.")));
    m_loop = *begun;
    Result<AgentInteractionReply> result = co_await loop();
    // The QPointer is null if the manager was destroyed while the loop waited. Otherwise the claim
    // is given back on success, failure and cancellation alike, with the number that beginLoop
    // handed out.
    if (m_manager)
        m_manager->endLoop(m_loop, result.isSuccess());
    co_return result;
}

QCoro::Task<Result<AgentInteractionReply>> AgentToolUseLoop::loop()
{
    // Drops what an earlier run may have set; readReplyText sets it again if this run's text
    // carries the marker.
    m_manager->setTaskContinuesPrevious(false);
    // Token and mode are set before the first model turn, so they are in place when the first tool
    // call is checked.
    m_services.toolExecutor->setAuthorizationToken(m_request.authorizationToken);
    m_services.toolExecutor->setToolMode(m_request.toolMode);
    m_messages =
        AgentMessages::buildInitialMessages(m_request.conversationHistory, m_request.images, m_request.userTranscript);
    while (true) {
        if (m_request.onThinking)
            m_request.onThinking();
        Result<AgentTurnResult> sent = co_await m_services.model->sendAgentTurn(
            m_request.systemPrompt, m_messages, m_services.tools.forMode(m_request.toolMode),
            m_request.authorizationToken, m_request.onTextChunk, m_request.cancel);
        if (!sent.isSuccess())
            co_return Result<AgentInteractionReply>::unsuccessful(sent);
        // A reply that arrives after a cancel or reset is dropped here, before it can change the
        // manager's state.
        if (isReleased())
            co_return Result<AgentInteractionReply>::cancelled();
        const AgentTurnResult reply = std::move(sent).value();

        // A user step sets the counter back to 0, but the increment after the calls makes it 1
        // before the next reply. Only the first reply of a run therefore sees 0, and the callback
        // fires at most once.
        if (m_loopCounter == 0 && !reply.toolCalls.isEmpty() && m_request.onWorkBegan)
            m_request.onWorkBegan();
        QStringList names;
        for (const AgentParsedToolCall& call : reply.toolCalls)
            names.append(call.toolName);
        log(Category::turn,
            QStringLiteral("#%1 text=%2 tools=[%3] stop=%4")
                .arg(m_loopCounter + 1)
                .arg(LogText::quoted(GraphemeText::left(reply.text, 120)), names.join(QLatin1Char(',')),
                     reply.stopReason));
        // Must come before the ending test, since ending() answers with the text stored here.
        readReplyText(reply);
        // An end_turn reply stops the loop even if it lists calls. A reply without calls stops it
        // whatever its stop reason, as there would be no results to send back.
        if (reply.stopReason == endTurn || reply.toolCalls.isEmpty())
            co_return ending(false);

        // A reply with text alone never gets here. The first calls turn the exchange into a task
        // with an empty step list, and later passes find the flag set and keep the rows gathered
        // so far.
        if (!m_manager->isRunningAgentTask()) {
            m_manager->setRunningAgentTask(true);
            m_manager->setAgentSteps({});
        }
        speakInterim(reply);
        // The assistant message with the calls has to stand before the user message with their
        // results, because the model's interface matches each result to a call in the message
        // before it.
        m_messages.append(AgentMessages::buildAssistantMessage(reply.text, reply.toolCalls, reply.replayBlocks));
        QJsonArray results;
        // Calls run one at a time, so a later one meets the effects of the earlier ones. A
        // refused, denied or failed tool still yields a result; an unsuccessful one here means the
        // run is over, and the remaining calls are skipped.
        for (const AgentParsedToolCall& call : reply.toolCalls) {
            ToolResult result = co_await runToolCall(call);
            if (!result.isSuccess())
                co_return Result<AgentInteractionReply>::unsuccessful(result);
            results.append(std::move(result).value());
        }
        m_messages.append(
            QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), results}});
        // If the maximum were 3, the counter would pass at 1 and 2 and end the run at 3, after the
        // third reply's calls have run but without sending their results.
        if (++m_loopCounter > YorbAgentManager::maximumToolCallIterationsPerInteraction - 1)
            co_return ending(true);
    }
}

void AgentToolUseLoop::readReplyText(const AgentTurnResult& reply)
{
    if (reply.text.isEmpty())
        return;
    if (const auto mission = AgentMessages::extractMission(reply.text)) {
        m_manager->setMissionText(*mission);
        log(Category::mission, LogText::quoted(*mission));
    }
    // Replies without text return above, so the latest text stays the answer even when the last
    // replies hold nothing but tool calls.
    m_answerSoFar = reply.text;
    if (reply.text.contains(QStringLiteral("[MISSION-CONTINUE]"))) {
        m_manager->setTaskContinuesPrevious(true);
        log(Category::mission, QStringLiteral("continues previous task"));
    }
}

// Text that comes with a user step is spoken each time; other interim text only once per run. For
// three replies with text, calling a screenshot, a screenshot and a user step, the first and third
// are spoken. User-step text leaves m_spoken alone, so it doesn't use up that one chance.
void AgentToolUseLoop::speakInterim(const AgentTurnResult& reply)
{
    if (reply.text.isEmpty() || !m_request.speakInParallel)
        return;
    const bool asksForUserStep =
        std::any_of(reply.toolCalls.begin(), reply.toolCalls.end(),
                    [](const AgentParsedToolCall& call) { return call.toolName == requestUserStepTool; });
    if (asksForUserStep) {
        m_request.speakInParallel(reply.text, true);
    } else if (!m_spoken) {
        m_request.speakInParallel(reply.text, false);
        m_spoken = true;
    }
}

QCoro::Task<AgentToolUseLoop::ToolResult> AgentToolUseLoop::runToolCall(AgentParsedToolCall call)
{
    const QString summary = m_services.toolExecutor->stepSummary(call.toolName, call.inputJSON);
    AgentStep step;
    step.toolName = call.toolName;
    step.inputSummary = summary;
    // Taken before the step is moved away; from here on the row is reached only through this id.
    const QUuid rowID = step.id;
    // The row is added before the check, so a refused call shows up in the list too.
    m_manager->appendAgentStep(std::move(step));

    // The user carries out this step, so it skips the executor's check and execute.
    if (call.toolName == requestUserStepTool)
        co_return co_await runUserStep(std::move(call), rowID);
    const AgentToolCallCheck check = co_await m_services.toolExecutor->check(call);
    if (isTornDown(rowID))
        co_return ToolResult::cancelled();
    switch (check.outcome) {
    case AgentToolCallCheck::Outcome::runs:
        break;
    case AgentToolCallCheck::Outcome::asks:
        co_return co_await runConfirmation(std::move(call), rowID, check);
    case AgentToolCallCheck::Outcome::refused:
        // A refusal goes back to the model as an error result with its reason, and the loop
        // carries on.
        co_return answer(call, rowID, summary, AgentToolExecutionResult::text(call.toolUseID, check.text, true));
    }
    co_return co_await execute(std::move(call), rowID, summary, AgentToolApproval::unasked);
}

QCoro::Task<AgentToolUseLoop::ToolResult> AgentToolUseLoop::runUserStep(AgentParsedToolCall call, QUuid rowID)
{
    const QJsonObject& input = call.inputJSON;
    // A missing coordinate becomes 0, while a missing drag destination below stays empty and so
    // can be told from a drag to 0.
    const double x = number(input, QStringLiteral("x")).value_or(0);
    const double y = number(input, QStringLiteral("y")).value_or(0);
    const QJsonValue labelValue = input.value(QStringLiteral("label"));
    const QString label = labelValue.isString() ? labelValue.toString() : QStringLiteral("click here");
    const auto toX = number(input, QStringLiteral("to_x"));
    const auto toY = number(input, QStringLiteral("to_y"));
    updateRow(rowID, AgentStepStatus::awaitingConfirmation);
    const UserStepWaitMode waitFor = YorbAgentManager::parseWaitMode(toX, toY, input);
    // Cleared before the wait, so an outcome left over from an earlier step can't be taken for
    // this one's.
    m_manager->clearPendingStepResumeOutcome();

    co_await m_manager->awaitUserStep(input, x, y, label, toX, toY, waitFor);

    // The wait may also end because the task was torn down, so this is tested before the outcome
    // is read as the user's answer.
    if (isTornDown(rowID)) {
        log(Category::info, QStringLiteral("click resume aborted — task torn down while paused"));
        co_return ToolResult::cancelled();
    }
    const auto outcome = m_manager->pendingStepResumeOutcome();
    m_manager->clearPendingStepResumeOutcome();
    const StepAnswer answer = stepAnswer(outcome);
    updateRow(rowID, AgentStepStatus::completed, answer.resultSummary);
    // The reply in which the user finished a step counts as the first of a fresh budget.
    m_loopCounter = 0;
    co_return ToolResult::success(toolResult(call.toolUseID, answer.toolResultText, false));
}

QCoro::Task<AgentToolUseLoop::ToolResult> AgentToolUseLoop::runConfirmation(AgentParsedToolCall call, QUuid rowID,
                                                                            AgentToolCallCheck asked)
{
    // Nothing means torn down, false means denied and true means allowed; the first ends the run,
    // while a denial is reported to the model as an error result.
    const std::optional<bool> allowed = co_await awaitAllow(rowID, std::move(asked));
    if (!allowed)
        co_return ToolResult::cancelled();
    if (!*allowed) {
        updateRow(rowID, AgentStepStatus::denied);
        co_return ToolResult::success(toolResult(call.toolUseID, deniedResult, true));
    }
    // awaitAllow gives an answer only after finding the row, which is why it is read here without
    // another test.
    const QString summary = row(rowID)->inputSummary;
    co_return co_await execute(std::move(call), rowID, summary, AgentToolApproval::allowedByUser);
}

QCoro::Task<std::optional<bool>> AgentToolUseLoop::awaitAllow(QUuid rowID, AgentToolCallCheck question)
{
    if (isTornDown(rowID))
        co_return std::nullopt;
    updateRow(rowID, AgentStepStatus::awaitingConfirmation);
    if (m_services.showPanel)
        m_services.showPanel();

    const bool allowed = co_await m_manager->awaitCommandConfirmation(question.title, question.shown, question.text);

    // Tests the loop number rather than isReleased(), so a cancelled run still takes down its own
    // question, while a run that was replaced leaves the newer loop's question alone.
    if (m_manager && m_manager->isCurrentLoop(m_loop))
        m_manager->setPendingConfirmationRequest(std::nullopt);
    if (isTornDown(rowID))
        co_return std::nullopt;
    // A denied row keeps its waiting status here, because the callers differ: runConfirmation
    // marks it denied, askWhileRunning sets it back to running.
    if (allowed)
        updateRow(rowID, AgentStepStatus::running);
    co_return allowed;
}

QCoro::Task<bool> AgentToolUseLoop::askWhileRunning(QUuid rowID, AgentToolCallCheck question)
{
    const std::optional<bool> allowed = co_await awaitAllow(rowID, std::move(question));
    // Denied, the rest of the call still runs.
    if (allowed && !*allowed)
        updateRow(rowID, AgentStepStatus::running);
    co_return allowed.value_or(false);
}

QCoro::Task<AgentToolUseLoop::ToolResult> AgentToolUseLoop::execute(AgentParsedToolCall call, QUuid rowID,
                                                                    QString summary, AgentToolApproval approval)
{
    // The call itself is moved into the executor, so the id and name that answer() needs are
    // copied first. The input stays empty because answer() doesn't read it.
    const AgentParsedToolCall called{call.toolUseID, call.toolName, {}};
    // The loop waits on the call, so it outlives every question the call puts while it runs.
    AgentToolAsk ask = [this, rowID](AgentToolCallCheck question) {
        return askWhileRunning(rowID, std::move(question));
    };
    const AgentToolExecutionResult result =
        co_await m_services.toolExecutor->execute(std::move(call), approval, std::move(ask));
    // Only the run is tested here. answer() tests the row itself after logging, so a finished call
    // is logged even if its row has gone.
    if (isReleased())
        co_return ToolResult::cancelled();
    co_return answer(called, rowID, summary, result);
}

AgentToolUseLoop::ToolResult AgentToolUseLoop::answer(const AgentParsedToolCall& call, const QUuid& rowID,
                                                      const QString& summary, const AgentToolExecutionResult& result)
{
    log(Category::tool,
        call.toolName + QLatin1Char('(') + summary + QStringLiteral(") → ")
            + (result.isError ? QStringLiteral("ERROR: ") : QString()) + GraphemeText::left(result.textContent, 100));
    if (isTornDown(rowID))
        return ToolResult::cancelled();
    // The row shows at most 120 characters; the model gets the whole text below, after the
    // screenshot if there is one.
    updateRow(rowID, result.isError ? AgentStepStatus::failed : AgentStepStatus::completed,
              GraphemeText::left(result.textContent, 120));
    QJsonArray content;
    if (result.screenshotImageData)
        content.append(AgentMessages::imageBlock(*result.screenshotImageData, QStringLiteral("image/jpeg")));
    content.append(AgentMessages::textBlock(result.textContent));
    return ToolResult::success(toolResult(call.toolUseID, content, result.isError));
}

Result<AgentInteractionReply> AgentToolUseLoop::ending(bool capReached)
{
    QString answer = m_answerSoFar;
    // Text of nothing but spaces counts as no answer. The cap alone doesn't bring a fallback: text
    // from an earlier reply is used first, and capReached only picks between the two lines.
    if (answer.trimmed().isEmpty()) {
        log(Category::info,
            QStringLiteral("loop ended with no final text (iterations=%1) — using fallback line").arg(m_loopCounter));
        answer = capReached ? capFallback : emptyFallback;
    }
    // Converts milliseconds to seconds with a fraction, so 2500 ms becomes 2.5. The count starts
    // at construction, not at run().
    const double elapsed = std::chrono::duration<double>(m_clock.monotonic() - m_startTime).count();
    return Result<AgentInteractionReply>::success({answer, elapsed});
}

bool AgentToolUseLoop::isTornDown(const QUuid& rowID) const
{
    return isReleased() || !row(rowID);
}

bool AgentToolUseLoop::isReleased() const
{
    // The order matters: the null test guards the call after it. The request must carry a cancel
    // token, as it is dereferenced directly.
    return !m_manager || !m_manager->isCurrentLoop(m_loop) || m_request.cancel->isCancelled();
}

// Returns a copy, so changes to it reach the manager only through updateAgentStep.
std::optional<AgentStep> AgentToolUseLoop::row(const QUuid& rowID) const
{
    if (!m_manager)
        return std::nullopt;
    for (const AgentStep& step : m_manager->agentSteps()) {
        if (step.id == rowID)
            return step;
    }
    return std::nullopt;
}

// A row that no longer exists is skipped silently. Without a resultSummary the row keeps the one
// it had.
void AgentToolUseLoop::updateRow(const QUuid& rowID, AgentStepStatus status, std::optional<QString> resultSummary)
{
    auto step = row(rowID);
    if (!step)
        return;
    step->status = status;
    if (resultSummary)
        step->resultSummary = std::move(resultSummary);
    m_manager->updateAgentStep(*step);
}

void AgentToolUseLoop::log(Category category, const QString& message) const
{
    if (m_services.log)
        m_services.log->log(category, message);
}

} // namespace kolvi
