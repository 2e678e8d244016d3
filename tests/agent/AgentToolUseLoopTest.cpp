/*
 * Runs the agent's tool loop against a scripted model and a recording executor, so each reply,
 * check and tool result is under the test's control. A request enters through the manager, the
 * loop sends messages to the model and passes tool calls to the executor, and their results go
 * back in the next model call. Where the loop waits for the user, the test answers from the
 * manager's change signals. The table of cases covers how runs end, and the tests after it look at
 * message contents, resets during a run, and calls that ask for permission before or while they
 * run.
 */
#include "agent/AgentToolUseLoop.h"
#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPI.h"
#include "support/FakeClock.h"
#include "support/FinishTask.h"
#include "tools/framework/AgentToolExecuting.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonArray>
#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The counter is shared by all tests in the process, so the IDs depend on which ran before. A test
// that needs an ID reads it from its script instead of writing it out.
AgentParsedToolCall call(const QString& name, QJsonObject input = {})
{
    static int next = 0;
    return {QStringLiteral("toolu_%1").arg(++next), name, std::move(input)};
}

AgentTurnResult reply(const QString& text, QList<AgentParsedToolCall> calls,
                      const QString& stop = QStringLiteral("tool_use"))
{
    return {text, std::move(calls), stop, {}};
}

// The copies are identical, including the ID of their tool call.
QList<AgentTurnResult> repeated(qsizetype count, const AgentTurnResult& turn)
{
    return QList<AgentTurnResult>(count, turn);
}

// Answers each model call with the next scripted reply and keeps the messages each call carried.
class ScriptedModel : public AgentTurnSending {
public:
    QList<Result<AgentTurnResult>> script;
    QList<QJsonArray> sentMessages;

    QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString, QJsonArray messages, QJsonArray, std::optional<QString>,
                                                       TextChunkHandler, CancelTokenPtr) override
    {
        // The messages are stored before the script is checked, so a call beyond the script still
        // counts. The new size also picks the reply: the first call makes it 1 and gets index 0.
        sentMessages.append(messages);
        // Running out of replies is reported as a failure, so a loop that makes one call too many
        // ends the run instead of reading past the list.
        if (sentMessages.size() > script.size())
            co_return Result<AgentTurnResult>::failure(Error::plain("test", 0, "no scripted reply left"));
        co_return script.at(sentMessages.size() - 1);
    }
};

// Runs every tool at once with a plain answer; commands with "rm " are risky, a command of
// "refused" is refused, and one of "no net" finds, when it runs unasked, that a part of its work
// needs the user's Allow after all, asks, and answers with what the user said.
class RecordingExecutor : public AgentToolExecuting {
public:
    // This list and the approvals grow together, one entry for each execution, so a call that was
    // refused or denied beforehand appears in neither.
    QStringList executed;
    QList<AgentToolApproval> approvals;
    // Starts as a mode the tests do not request, so finding agentTask afterwards shows that the
    // run set it.
    YorbToolMode mode = YorbToolMode::guidedWalkthrough;
    std::optional<QString> token;

    YorbToolMode toolMode() const override { return mode; }
    void setToolMode(YorbToolMode newMode) override { mode = newMode; }
    std::optional<QString> authorizationToken() const override { return token; }
    void setAuthorizationToken(const std::optional<QString>& newToken) override { token = newToken; }
    double lastScreenshotScaleX() const override { return 1; }
    double lastScreenshotScaleY() const override { return 1; }
    void setLastScreenshotScale(double, double) override { }
    // Set: the next call runs until the test lets it end.
    std::shared_ptr<QPromise<void>> held;
    // Set: the next check takes until the test lets it end.
    std::shared_ptr<QPromise<void>> heldCheck;

    QString stepSummary(const QString& toolName, const QJsonObject&) const override { return toolName; }
    QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall toolCall, AgentToolApproval approval,
                                                  AgentToolAsk ask) override
    {
        // Recorded before any waiting, so a test can see that a held call has begun.
        executed.append(toolCall.toolName);
        approvals.append(approval);
        // Taking the promise out of the field holds only this one call; later calls run straight
        // through. The local pointer keeps the promise alive while the call waits, and the test
        // ends the wait with finish().
        if (const std::shared_ptr<QPromise<void>> running = std::exchange(held, nullptr)) {
            running->start();
            co_await running->future();
        }
        if (toolCall.inputJSON.value(QStringLiteral("command")) != QStringLiteral("no net"))
            co_return AgentToolExecutionResult::text(toolCall.toolUseID, QStringLiteral("ok"), false);
        const AgentToolCallCheck question = AgentToolCallCheck::asks(
            QStringLiteral("Run it bare?"), QStringLiteral("no net"), QStringLiteral("The net is gone."));
        // The call stays suspended here until the user answers, then continues from this point. A
        // denial does not abort it: it returns a result of its own, marked as an error.
        const bool allowed = co_await ask(question);
        co_return AgentToolExecutionResult::text(
            toolCall.toolUseID, allowed ? QStringLiteral("ran once allowed") : QStringLiteral("not run: not allowed"),
            !allowed);
    }
    QCoro::Task<AgentToolCallCheck> check(AgentParsedToolCall toolCall) override
    {
        // Works like the held call above, but stops before the loop knows whether the call may
        // run.
        if (const std::shared_ptr<QPromise<void>> checking = std::exchange(heldCheck, nullptr)) {
            checking->start();
            co_await checking->future();
        }
        const QString command = toolCall.inputJSON.value(QStringLiteral("command")).toString();
        if (command == QStringLiteral("refused"))
            co_return AgentToolCallCheck::refused(QStringLiteral("The command was not run: it is too long."));
        // This is a plain substring test, so "rm -rf ~/build" asks while "ls" runs without a
        // question. A call without a command gives an empty string and runs too.
        if (command.contains(QStringLiteral("rm ")))
            co_return AgentToolCallCheck::asks(QStringLiteral("Confirm command"), command,
                                               QStringLiteral("This command will permanently delete files."));
        co_return AgentToolCallCheck::runs();
    }
};

// What the user does while the loop waits for them.
using UserAction = std::function<void(YorbAgentManager&)>;

// Answers by the pending request's ID, so it may be called only while a confirmation is waiting.
void deny(YorbAgentManager& manager)
{
    manager.answerConfirmation(manager.pendingConfirmationRequest()->id, false);
}

void reset(YorbAgentManager& manager)
{
    manager.resetAgentTask();
}

void allow(YorbAgentManager& manager)
{
    manager.answerConfirmation(manager.pendingConfirmationRequest()->id, true);
}

// Ends a user step as a click, as opposed to the spoken words that one test below passes to the
// same method.
void click(YorbAgentManager& manager)
{
    manager.resumeUserStep(UserStepResumeOutcome{UserStepResumeOutcome::clicked, {}});
}

struct LoopCase {
    const char* name;
    QList<AgentTurnResult> replies;
    // Empty when the case never waits for the user.
    UserAction whenAsked;
    qsizetype modelCalls;
    // Counts calls that reached the executor; user steps and denied commands are not among them.
    qsizetype toolsRun;
    // Empty: the run ends as cancelled.
    std::optional<QString> answer;
    // A part of the log that has to be present; it is checked only when the run ends with an
    // answer.
    QString logLine;
    // Each text spoken during the run, with true when it belongs to a user step.
    QList<std::pair<QString, bool>> spoken;
    // Empty: neither the rows nor the delayed finish are checked.
    std::optional<AgentStepStatus> firstRow;
};

// GoogleTest finds this function by its name and signature and prints the case's name in place of
// its raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString capFallback = AgentToolUseLoop::capFallback;
const QString emptyFallback = AgentToolUseLoop::emptyFallback;

std::vector<LoopCase> loopCases()
{
    const AgentTurnResult reading = reply({}, {call("read_file", {{"path", "/tmp/a"}})});
    const AgentTurnResult risky = reply({}, {call("bash", {{"command", "rm -rf ~/build"}})});
    const AgentTurnResult step =
        reply(QStringLiteral("Click Save."), {call("request_user_step", {{"label", "Click Save"}})});
    const AgentTurnResult done = reply(QStringLiteral("All done."), {}, QStringLiteral("end_turn"));

    // The step is the fourteenth reply and counts as the first of a new budget of fifteen, so the
    // model is called 13 + 15 = 28 times. The step itself does not go to the executor, which
    // leaves 27 tool runs. Thirty replies are scripted, so it is the cap that ends the run and not
    // the end of the script.
    QList<AgentTurnResult> stepIn14 = repeated(13, reading);
    stepIn14 << step << repeated(16, reading);

    // A stop reason of end_turn wins over tool calls in the same reply, so the first case runs
    // nothing. In the user step case all later replies have no text, so the step's own line
    // remains the answer. In the last case a lone line end does not count as an answer, and the
    // earlier "Let me look." does not replace it. Its iterations=1 counts the one reply whose tool
    // ran, not both model calls.
    return {
        {"EndTurnWithToolCallsRunsNoTool",
         {reply(QStringLiteral("Done."), {call("bash", {{"command", "ls"}})}, QStringLiteral("end_turn"))},
         {},
         1,
         0,
         QStringLiteral("Done."),
         QStringLiteral("#1 text=\"Done.\" tools=[bash] stop=end_turn"),
         {},
         {}},
        {"FifteenToolRepliesReachTheCap",
         repeated(16, reading),
         {},
         15,
         15,
         capFallback,
         QStringLiteral("loop ended with no final text (iterations=15) — using fallback line"),
         {},
         AgentStepStatus::completed},
        {"AUserStepInReplyFourteenStartsAFreshBudget",
         stepIn14,
         click,
         28,
         27,
         QStringLiteral("Click Save."),
         QStringLiteral("#15 text=\"\" tools=[read_file] stop=tool_use"),
         {{QStringLiteral("Click Save."), true}},
         AgentStepStatus::completed},
        {"DenyAnswersTheModelAndTheLoopGoesOn",
         {risky, done},
         deny,
         2,
         0,
         QStringLiteral("All done."),
         QStringLiteral("#2 text=\"All done.\" tools=[] stop=end_turn"),
         {},
         AgentStepStatus::denied},
        {"ResetDuringAConfirmationNeverRunsTheCommand", {risky, done}, reset, 1, 0, std::nullopt, {}, {}, std::nullopt},
        {"ALastReplyOfALineEndGivesTheFallback",
         {reply(QStringLiteral("Let me look."), {call("read_file")}),
          reply(QStringLiteral("\n"), {}, QStringLiteral("end_turn"))},
         {},
         2,
         1,
         emptyFallback,
         QStringLiteral("(iterations=1)"),
         {{QStringLiteral("Let me look."), false}},
         AgentStepStatus::completed},
    };
}

// Serves the table of cases and the single tests alike. Only the TEST_P body may call GetParam(),
// because the TEST_F tests have no parameter.
class AgentToolUseLoopTest : public ::testing::TestWithParam<LoopCase> {
protected:
    AgentToolUseLoopTest()
    {
        // The loop receives plain pointers to the fixture's members, so these have to outlive
        // every run.
        manager.setLoopServices({
            .model = &model,
            .toolExecutor = &executor,
            .tools = {{QJsonObject{{"name", "bash"}}}, {}},
            .log = &log,
            .showPanel = [this] { ++panelShows; },
        });
    }

    QString logText()
    {
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Returns the unfinished task, so a test can act while the run is suspended. The run starts
    // right away and goes on until its first real wait.
    QCoro::Task<Result<AgentInteractionReply>> start(const QString& request)
    {
        return manager.runNormalInteraction({
            .systemPrompt = QStringLiteral("system"),
            .userTranscript = request,
            .authorizationToken = QStringLiteral("token"),
            .toolMode = YorbToolMode::agentTask,
        });
    }

    // Drives one request to its end and lets whenAsked play the user. Call it once per test: the
    // connections last as long as the manager, so a second run would answer each request twice.
    Result<AgentInteractionReply> run(const UserAction& whenAsked, std::function<void()> onWorkBegan = {})
    {
        // The guards check that a request is really pending, so a signal for a request that has
        // been cleared does nothing. The count is taken before the answer, since answering ends
        // the request.
        auto act = [this, whenAsked] {
            if (manager.pendingConfirmationRequest())
                ++confirmationsAsked;
            if (whenAsked && (manager.pendingConfirmationRequest() || manager.pendingUserClickRequest()))
                whenAsked(manager);
        };
        QObject::connect(&manager, &YorbAgentManager::pendingConfirmationRequestChanged, &manager, act);
        QObject::connect(&manager, &YorbAgentManager::pendingUserClickRequestChanged, &manager, act);
        // The task is driven until it completes; the user's answers arrive through the signals in
        // the meantime.
        return test::finish(manager.runNormalInteraction({
            .systemPrompt = QStringLiteral("system"),
            .userTranscript = QStringLiteral("tidy my desktop"),
            .authorizationToken = QStringLiteral("token"),
            .speakInParallel =
                [this](const QString& text, bool isUserStep) {
                    spoken.append({text, isUserStep});
                },
            .onWorkBegan = std::move(onWorkBegan),
            .toolMode = YorbToolMode::agentTask,
        }));
    }

    QTemporaryDir logDir;
    test::FakeClock clock;
    YorbDebugLog log{logDir.path(), clock};
    ScriptedModel model;
    RecordingExecutor executor;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, clock};
    // The manager's constructor needs a ClaudeAPI, but the loop services above give the loop the
    // scripted model to talk to.
    ClaudeAPI claude{QString(),
                     QStringLiteral("claude-opus-5"),
                     {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &clock,
                      [](const QString&) {}, [](const QString&) {}, nullptr}};
    // Declared after the API, the auth manager and the clock it takes in its constructor.
    YorbAgentManager manager{claude, auth, clock};
    QList<std::pair<QString, bool>> spoken;
    int panelShows = 0;
    int confirmationsAsked = 0;
};

// Plays one row of the table and compares the counts first, because they apply to cancelled runs
// as well.
TEST_P(AgentToolUseLoopTest, ScriptedReplies)
{
    const LoopCase& c = GetParam();
    for (const AgentTurnResult& turn : c.replies)
        model.script.append(Result<AgentTurnResult>::success(turn));
    int workBegan = 0;

    const Result<AgentInteractionReply> result = run(c.whenAsked, [&workBegan] { ++workBegan; });

    EXPECT_EQ(model.sentMessages.size(), c.modelCalls);
    EXPECT_EQ(executor.executed.size(), c.toolsRun);
    // Work is reported exactly once per run, however many replies it takes and even if no tool
    // runs.
    EXPECT_EQ(workBegan, 1);
    EXPECT_EQ(panelShows, confirmationsAsked) << "each command waiting for confirmation opens the panel";
    EXPECT_EQ(spoken, c.spoken);
    EXPECT_EQ(executor.mode, YorbToolMode::agentTask);
    EXPECT_EQ(executor.token, QStringLiteral("token"));
    // A cancelled run has no answer to compare, and the task is already over without any delay.
    if (!c.answer) {
        EXPECT_TRUE(result.isCancelled());
        EXPECT_FALSE(manager.isRunningAgentTask());
        return;
    }
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().answer, *c.answer);
    EXPECT_TRUE(logText().contains(c.logLine)) << logText().toStdString();
    if (c.firstRow) {
        ASSERT_FALSE(manager.agentSteps().isEmpty());
        EXPECT_EQ(manager.agentSteps().first().status, *c.firstRow);
        EXPECT_TRUE(manager.isRunningAgentTask()) << "the task stays on screen a moment";
        // After a successful run that used tools, the rows stay until this delay has passed; then
        // the task ends and the list is emptied.
        clock.advance(YorbAgentManager::delayedFinishDelay);
        EXPECT_FALSE(manager.isRunningAgentTask());
        EXPECT_TRUE(manager.agentSteps().isEmpty());
    }
}

// Test names have to be unique and made of letters, digits and underscores, which the case names
// keep to.
INSTANTIATE_TEST_SUITE_P(Replies, AgentToolUseLoopTest, ::testing::ValuesIn(loopCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply holds a risky call followed by a harmless one. Denying the first must not stop the
// second, and each call still needs a result of its own in the next message.
TEST_F(AgentToolUseLoopTest, ADeniedCommandReachesTheModelAsAnError)
{
    model.script = {Result<AgentTurnResult>::success(
                        reply(QStringLiteral("Cleaning up. [MISSION: tidy the desktop] [MISSION-CONTINUE]"),
                              {call("bash", {{"command", "rm -rf ~/build"}}), call("read_file")})),
                    Result<AgentTurnResult>::success(reply({}, {}, QStringLiteral("end_turn")))};
    const auto result = run(deny);

    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(manager.missionText(), QStringLiteral("tidy the desktop"));
    EXPECT_TRUE(manager.taskContinuesPrevious());
    EXPECT_EQ(executor.executed, QStringList{"read_file"}) << "the denied command never runs, the next call does";
    // The second model call carries the request, the assistant's reply and then the tool results,
    // so the results are the last message and the reply is at index 1.
    const QJsonObject results = model.sentMessages.at(1).last().toObject();
    EXPECT_EQ(results.value("role"), "user");
    const QJsonArray blocks = results.value("content").toArray();
    ASSERT_EQ(blocks.size(), 2);
    // A denied call gets its content as a plain string and is marked as an error, while the
    // executed call after it has a list of blocks.
    EXPECT_EQ(blocks[0].toObject(),
              (QJsonObject{{"type", "tool_result"},
                           {"tool_use_id", model.script[0].value().toolCalls[0].toolUseID},
                           {"content", "Command was denied by the user."},
                           {"is_error", true}}));
    EXPECT_EQ(blocks[1].toObject().value("content").toArray().last().toObject(),
              (QJsonObject{{"type", "text"}, {"text", "ok"}}));
    const QJsonArray assistant = model.sentMessages.at(1).at(1).toObject().value("content").toArray();
    EXPECT_EQ(assistant.size(), 3) << "the reply's text and both calls are replayed";
}

// The first reply works and its tool runs; then the second model call fails. The error has to come
// through unchanged, and the text of the first reply must not be offered as an answer.
TEST_F(AgentToolUseLoopTest, AFailedModelCallEndsTheTurnAsThatFailure)
{
    const Error streamCut = Error::plain("ClaudeAPI", -3, "The reply stream ended before it was complete");
    model.script = {Result<AgentTurnResult>::success(reply(QStringLiteral("Looking."), {call("read_file")})),
                    Result<AgentTurnResult>::failure(streamCut)};
    const auto result = run({});

    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error(), streamCut);
    // After a success this delay would end the task. Here nothing is scheduled, so whoever started
    // the turn has to end it.
    clock.advance(YorbAgentManager::delayedFinishDelay);
    EXPECT_TRUE(manager.isRunningAgentTask()) << "a failed turn leaves the clean-up to its caller";
}

TEST_F(AgentToolUseLoopTest, TheUserStepTellsTheModelWhatTheUserSaid)
{
    // The call has no input at all, which shows the defaults: the label "click here" and the
    // position 0, 0.
    model.script = {Result<AgentTurnResult>::success(reply({}, {call("request_user_step")})),
                    Result<AgentTurnResult>::success(reply(QStringLiteral("Next."), {}, QStringLiteral("end_turn")))};
    UserClickRequest asked;
    const auto result = run([&asked](YorbAgentManager& manager) {
        // Copied before the step is resumed, because the request is no longer pending afterwards.
        asked = *manager.pendingUserClickRequest();
        manager.resumeUserStep(QStringLiteral("where is it?"));
    });

    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(asked.label, QStringLiteral("click here"));
    EXPECT_EQ(asked.x, 0);
    EXPECT_EQ(asked.y, 0);
    EXPECT_EQ(manager.agentSteps().first().resultSummary, QStringLiteral("user said: where is it?"));
    const QJsonObject block = model.sentMessages.at(1).last().toObject().value("content").toArray().first().toObject();
    // The user's words are wrapped in instructions, so the model can tell a finished step from a
    // question. The result is not an error, because answering in words is a normal way to end a
    // step.
    EXPECT_EQ(
        block.value("content").toString(),
        QStringLiteral("The user said: \"where is it?\". If they indicate they are done, take a fresh screenshot and "
                       "give the next step. If they are confused, stuck, or asking a question, answer it and "
                       "re-explain THIS step differently — do not advance."));
    EXPECT_EQ(block.value("is_error"), false);
}

TEST_F(AgentToolUseLoopTest, AResetLetsANewRequestRunWhileTheOldToolCallFinishesOnItsOwn)
{
    // Both runs draw from the same script in the order of their calls: the first run takes the
    // first reply, the second run takes the other two.
    model.script = {
        Result<AgentTurnResult>::success(reply(QStringLiteral("Looking."), {call("read_file")})),
        Result<AgentTurnResult>::success(reply(QStringLiteral("Both are here."), {call("get_ui")})),
        Result<AgentTurnResult>::success(reply(QStringLiteral("Both are here."), {}, QStringLiteral("end_turn")))};
    // The test keeps its own pointer because the executor gives up its copy when the held call
    // starts.
    auto held = std::make_shared<QPromise<void>>();
    executor.held = held;
    QCoro::Task<Result<AgentInteractionReply>> first = start(QStringLiteral("find my notes"));
    // Confirms that the first run is already waiting inside its tool; otherwise the reset would
    // test something else.
    ASSERT_EQ(executor.executed, QStringList{"read_file"});

    manager.resetAgentTask();
    // This run completes while the old call is still suspended. Its own tool call is not held,
    // since the promise was already taken.
    const Result<AgentInteractionReply> second = test::finish(start(QStringLiteral("where are they?")));
    ASSERT_TRUE(second.isSuccess()) << second.error().description.toStdString();
    EXPECT_EQ(second.value().answer, QStringLiteral("Both are here."));
    // Only the new run's row is left, so the reset has removed the one for read_file.
    ASSERT_EQ(manager.agentSteps().size(), 1);
    EXPECT_EQ(manager.agentSteps().first().toolName, QStringLiteral("get_ui"));

    // The old call ends afterwards: its result is dropped and nothing of the new run is touched.
    held->finish();
    // The old run notices the reset only when its tool returns. It ends as cancelled and makes no
    // further model call, so the count stays at three.
    EXPECT_TRUE(test::finish(std::move(first)).isCancelled());
    EXPECT_EQ(model.sentMessages.size(), 3);
    EXPECT_EQ(manager.agentSteps().size(), 1);
    EXPECT_EQ(manager.agentSteps().first().status, AgentStepStatus::completed);
    EXPECT_TRUE(manager.isRunningAgentTask());
    // The end of the old run must not cancel the finish that the new run has scheduled.
    clock.advance(YorbAgentManager::delayedFinishDelay);
    EXPECT_FALSE(manager.isRunningAgentTask()) << "the new run's delayed finish still comes";
}

// One reply contains all three outcomes of a check: refused, asks and runs. Each call is treated
// on its own, so the refusal does not keep the later two from running.
TEST_F(AgentToolUseLoopTest, ACallRunsAsItsCheckSays)
{
    model.script = {
        Result<AgentTurnResult>::success(reply({},
                                               {call("bash", {{"command", "refused"}}),
                                                call("bash", {{"command", "rm -rf ~/build"}}), call("read_file")})),
        Result<AgentTurnResult>::success(reply(QStringLiteral("Done."), {}, QStringLiteral("end_turn")))};
    AgentConfirmationRequest asked;
    const auto result = run([&asked](YorbAgentManager& manager) {
        // Copied before allowing, because the answer ends the pending request.
        asked = *manager.pendingConfirmationRequest();
        allow(manager);
    });

    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(asked.title, QStringLiteral("Confirm command"));
    EXPECT_EQ(asked.command, QStringLiteral("rm -rf ~/build"));
    EXPECT_EQ(asked.riskReason, QStringLiteral("This command will permanently delete files."));
    EXPECT_EQ(executor.executed, (QStringList{"bash", "read_file"})) << "the refused call never runs";
    // There are two approvals for three calls. The first belongs to the command the user allowed,
    // the second to read_file, which needed no question.
    EXPECT_EQ(executor.approvals, (QList{AgentToolApproval::allowedByUser, AgentToolApproval::unasked}));
    const QJsonArray blocks = model.sentMessages.at(1).last().toObject().value("content").toArray();
    ASSERT_EQ(blocks.size(), 3);
    // The refused call still gets its result, in its own place, with the reason as text for the
    // model to read.
    EXPECT_EQ(blocks[0].toObject().value("is_error"), true);
    EXPECT_EQ(blocks[0].toObject().value("content").toArray().last().toObject().value("text"),
              QStringLiteral("The command was not run: it is too long."));
    EXPECT_EQ(manager.agentSteps().first().status, AgentStepStatus::failed);
    EXPECT_TRUE(logText().contains(QStringLiteral("bash(bash) → ERROR: The command was not run")));
}

// One call that finds, as it runs unasked, that a part of its work needs the user's Allow, then the
// answer.
QList<Result<AgentTurnResult>> noNetScript()
{
    return {Result<AgentTurnResult>::success(reply({}, {call("bash", {{"command", "no net"}})})),
            Result<AgentTurnResult>::success(reply(QStringLiteral("Done."), {}, QStringLiteral("end_turn")))};
}

// The card a risky call waits on shows what the running call asks, its row waits with it, and the
// call goes on with the user's answer: it runs once, never again as a whole.
class AskedWhileRunningTest : public AgentToolUseLoopTest {
protected:
    // result: what the call answers and the model reads once the user answered; row: what its row
    // shows then.
    void expectAnswered(const UserAction& answer, const QString& result, AgentStepStatus row)
    {
        model.script = noNetScript();
        AgentConfirmationRequest asked;
        std::optional<AgentStepStatus> rowWhileAsked;
        // The this-> is needed because the new variable is also named run and hides the method
        // within its own initializer. The request and the row's status are copied before the
        // answer, since both change with it.
        const auto run = this->run([&](YorbAgentManager& asking) {
            asked = *asking.pendingConfirmationRequest();
            rowWhileAsked = asking.agentSteps().first().status;
            answer(asking);
        });
        ASSERT_TRUE(run.isSuccess());
        EXPECT_EQ(asked.title, QStringLiteral("Run it bare?"));
        EXPECT_EQ(asked.command, QStringLiteral("no net"));
        EXPECT_EQ(asked.riskReason, QStringLiteral("The net is gone."));
        EXPECT_EQ(rowWhileAsked, AgentStepStatus::awaitingConfirmation);
        // A single entry shows that the call was not started again after the answer. It stays
        // unasked because the question came up only once the call was running.
        EXPECT_EQ(executor.approvals, QList{AgentToolApproval::unasked});
        EXPECT_EQ(manager.agentSteps().first().status, row);
        const QJsonArray blocks = model.sentMessages.at(1).last().toObject().value("content").toArray();
        EXPECT_EQ(blocks[0].toObject().value("content").toArray().last().toObject().value("text"), result);
    }
};

TEST_F(AskedWhileRunningTest, AllowedTheCallGoesOnWithIt)
{
    expectAnswered(allow, QStringLiteral("ran once allowed"), AgentStepStatus::completed);
}

TEST_F(AskedWhileRunningTest, DeniedTheCallGoesOnWithout)
{
    // The row ends as failed, not denied: the call did run and returned an error result, unlike a
    // command turned down before it started.
    expectAnswered(deny, QStringLiteral("not run: not allowed"), AgentStepStatus::failed);
}

TEST_F(AgentToolUseLoopTest, AResetWhileARunningCallAsksEndsTheRunAsCancelled)
{
    model.script = noNetScript();
    // The executor is suspended in its question when the reset comes. The run still has to end,
    // and no result may go back to the model, so only the first model call is counted.
    EXPECT_TRUE(run(&reset).isCancelled());
    EXPECT_EQ(model.sentMessages.size(), 1);
}

TEST_F(AgentToolUseLoopTest, AResetWhileACallIsCheckedRunsNothing)
{
    // Only one reply is scripted, but a further model call would still be recorded and show up in
    // the count at the end.
    model.script = {Result<AgentTurnResult>::success(reply({}, {call("bash", {{"command", "ls"}})}))};
    auto held = std::make_shared<QPromise<void>>();
    executor.heldCheck = held;
    QCoro::Task<Result<AgentInteractionReply>> running = start(QStringLiteral("list my files"));

    // The reset comes while the check is still open. When the check then completes and would let
    // the command run, the loop has to notice the reset first and must not execute it.
    manager.resetAgentTask();
    held->finish();

    EXPECT_TRUE(test::finish(std::move(running)).isCancelled());
    EXPECT_TRUE(executor.executed.isEmpty());
    EXPECT_EQ(model.sentMessages.size(), 1);
}

} // namespace
