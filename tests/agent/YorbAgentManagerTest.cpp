/*
 * Checks how the manager suspends a tool-use loop on a confirmation or a user step, wakes it
 * again, and resets or finishes a task. Two small coroutines play the loop: each suspends inside
 * the manager and, once awake, writes what it saw into a shared probe that the test reads. A test
 * starts a wait, then answers, resets or replaces it, and must turn the event loop before reading
 * the probe, because the waking is queued and not done inside the answering call. Delays run on a
 * fake clock, so the tests can stop one millisecond short of a deadline.
 */
#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "core/AuthManager.h"
#include "llm/ClaudeAPI.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// What a loop standing in for the tool-use loop saw when its wait ended.
struct LoopProbe {
    // A count and not a flag, so that a second waking from a repeated or late answer shows up as
    // 2.
    int resumes = 0;
    // Stays empty until a confirmation wait ends, which keeps "denied" apart from "not answered
    // yet". A user step leaves it empty.
    std::optional<bool> allowed;
    // The step list was empty when the loop ran again: the loop takes that for a reset.
    bool endedAsCancelled = false;
};

// A QCoro task starts at once and runs to its first suspension, so the request can be inspected as
// soon as this call returns. The coroutine carries on although the callers drop the task. It holds
// its own share of the probe, but only a reference to the manager, which has to outlive the wait.
QCoro::Task<> waitForConfirmation(YorbAgentManager& manager, std::shared_ptr<LoopProbe> probe)
{
    const bool allowed =
        co_await manager.awaitCommandConfirmation(QStringLiteral("Confirm command"), QStringLiteral("rm -rf build"),
                                                  QStringLiteral("This command will permanently delete files."));
    ++probe->resumes;
    probe->allowed = allowed;
    // Tells something only if the test added a row first: without startTask() the list is empty
    // anyway and this reads true.
    probe->endedAsCancelled = manager.agentSteps().isEmpty();
}

QCoro::Task<> waitForUserStep(YorbAgentManager& manager, std::shared_ptr<LoopProbe> probe, QJsonObject input = {})
{
    // The probe records only that the wait ended. How it ended is read from
    // pendingStepResumeOutcome() on the manager.
    co_await manager.awaitUserStep(input, 120, 80, QStringLiteral("Click Save"), std::nullopt, std::nullopt,
                                   UserStepWaitMode::click);
    ++probe->resumes;
    probe->endedAsCancelled = manager.agentSteps().isEmpty();
}

// Resumed waits reach the loop on a later turn of the event loop.
void letTheLoopRun()
{
    QCoreApplication::processEvents();
}

class YorbAgentManagerTest : public ::testing::Test {
protected:
    ClaudeAPIEnvironment quietEnvironment()
    {
        return {[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &clock, [](const QString&) {},
                [](const QString&) {}, nullptr};
    }

    // A task under way with one row, as the loop leaves it while it waits.
    void startTask()
    {
        // Gives a reset or a finish something to act on: the running flag and the row go in both
        // cases, the mission goes only on a reset, and the continues flag survives both.
        manager.setRunningAgentTask(true);
        // Each call appends, so two calls with no clearing between them leave two rows. The
        // delayed-finish test counts on that.
        manager.appendAgentStep({QUuid::createUuid(), QStringLiteral("run_shell"), QStringLiteral("Running rm"),
                                 AgentStepStatus::awaitingConfirmation, std::nullopt});
        manager.setMissionText(QStringLiteral("Clean the build"));
        manager.setTaskContinuesPrevious(true);
    }

    // Order matters here: members are built from top to bottom and destroyed in reverse. The
    // clock's address goes into quietEnvironment(), and the manager takes the three objects it
    // works with from the lines above it.
    test::FakeClock clock;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, clock};
    ClaudeAPI claude{QString(), QStringLiteral("claude-opus-5"), quietEnvironment()};
    YorbAgentManager manager{claude, auth, clock};
    std::shared_ptr<LoopProbe> probe = std::make_shared<LoopProbe>();
};

TEST_F(YorbAgentManagerTest, AllowAnsweredTwiceRunsTheCommandOnce)
{
    startTask();
    waitForConfirmation(manager, probe);
    // An assertion that stops the test, since the next lines dereference the optional.
    ASSERT_TRUE(manager.pendingConfirmationRequest());
    EXPECT_EQ(manager.pendingConfirmationRequest()->command, QStringLiteral("rm -rf build"));
    EXPECT_TRUE(manager.isAwaitingConfirmation());

    const QUuid requestID = manager.pendingConfirmationRequest()->id;
    // Both answers arrive before the loop has had a turn, as with a double click on the button.
    // The second must not queue another waking.
    manager.answerConfirmation(requestID, true);
    manager.answerConfirmation(requestID, true);
    EXPECT_EQ(probe->resumes, 0) << "the loop runs again only after the answer returned";
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 1);
    EXPECT_EQ(probe->allowed, true);
    EXPECT_FALSE(probe->endedAsCancelled);
    EXPECT_TRUE(manager.pendingConfirmationRequest()) << "the loop clears the request itself";
    // The request is still published and the id still matches, but its wait is already over, so
    // even the opposite answer changes nothing.
    manager.answerConfirmation(requestID, false);
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 1);
}

TEST_F(YorbAgentManagerTest, ResetDuringAConfirmationDeniesAndTheLoopEndsAsCancelled)
{
    startTask();
    waitForConfirmation(manager, probe);
    // Copied now because the reset drops the request, and the id is needed below for an answer
    // that comes too late.
    const QUuid requestID = manager.pendingConfirmationRequest()->id;
    manager.resetAgentTask();
    EXPECT_FALSE(manager.isRunningAgentTask());
    EXPECT_FALSE(manager.pendingConfirmationRequest());
    EXPECT_FALSE(manager.missionText());
    EXPECT_TRUE(manager.taskContinuesPrevious()) << "left for the next interaction to set";
    letTheLoopRun();
    // The reset ends the wait with false, so the command cannot run. The empty step list is what
    // lets the loop tell this from a refusal by the user.
    EXPECT_EQ(probe->allowed, false);
    EXPECT_TRUE(probe->endedAsCancelled);

    manager.answerConfirmation(requestID, true);
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 1);
}

TEST_F(YorbAgentManagerTest, ResetDuringAUserStepResumesItWithoutAnOutcome)
{
    startTask();
    waitForUserStep(manager, probe);
    ASSERT_TRUE(manager.isAwaitingUserStep());
    manager.resetAgentTask();
    EXPECT_FALSE(manager.isAwaitingUserStep());
    EXPECT_FALSE(manager.pendingUserClickRequest());
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 1);
    EXPECT_TRUE(probe->endedAsCancelled);
    // With no outcome stored, the loop cannot take the reset for a click or for spoken words.
    EXPECT_FALSE(manager.pendingStepResumeOutcome());
}

TEST_F(YorbAgentManagerTest, TheWaitIsInPlaceBeforeTheStepIsPublished)
{
    bool awaitingWhenPublished = false;
    // The slot runs directly inside the signal's emission, so it sees the manager exactly as it is
    // at the moment of publishing. If the request came out before the wait was in place, a click
    // answered from such a slot would find nothing to wake.
    QObject::connect(&manager, &YorbAgentManager::pendingUserClickRequestChanged, &manager,
                     [&] { awaitingWhenPublished = manager.isAwaitingUserStep(); });
    // The width is a JSON number and becomes 40.0. The height is a string and is left empty
    // instead of being converted to 20.
    const QJsonObject input = QJsonDocument::fromJson(R"({"w": 40, "h": "20"})").object();
    waitForUserStep(manager, probe, input);
    EXPECT_TRUE(awaitingWhenPublished);
    ASSERT_TRUE(manager.pendingUserClickRequest());
    const UserClickRequest request = *manager.pendingUserClickRequest();
    EXPECT_EQ(request.width, 40.0);
    EXPECT_EQ(request.height, std::nullopt) << "a size given as text is no size";
    EXPECT_EQ(request.label, QStringLiteral("Click Save"));
}

TEST_F(YorbAgentManagerTest, SpokenWordsEndOnlyAnAwaitedStep)
{
    startTask();
    QSignalSpy changes(&manager, &YorbAgentManager::changed);
    // No step is awaited yet, so the words are dropped: no outcome is kept and no change is
    // signalled. The overload that takes an outcome behaves differently and stores it even then.
    manager.resumeUserStep(QStringLiteral("done"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(manager.pendingStepResumeOutcome());

    waitForUserStep(manager, probe);
    manager.resumeUserStep(QStringLiteral("I did it"));
    EXPECT_EQ(manager.pendingStepResumeOutcome(), UserStepResumeOutcome::spokeTranscript(QStringLiteral("I did it")));
    EXPECT_FALSE(manager.pendingUserClickRequest());
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 1);
    EXPECT_FALSE(probe->endedAsCancelled);
}

TEST_F(YorbAgentManagerTest, AnObservedClickIsKeptEvenWithoutAnAwaitedStep)
{
    manager.resumeUserStep(UserStepResumeOutcome{UserStepResumeOutcome::rightClicked, {}});
    EXPECT_EQ(manager.pendingStepResumeOutcome()->kind, UserStepResumeOutcome::rightClicked);

    waitForUserStep(manager, probe);
    // The outcome kept from before the wait neither ends it nor survives it: the new one takes its
    // place.
    manager.resumeUserStep(UserStepResumeOutcome{UserStepResumeOutcome::hovered, {}});
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 1);
    EXPECT_EQ(manager.pendingStepResumeOutcome()->kind, UserStepResumeOutcome::hovered);
}

TEST_F(YorbAgentManagerTest, AWaitThatReplacesAnUnansweredOneEndsTheEarlierFirst)
{
    startTask();
    // Each wait gets its own probe, so it is clear which of the two was woken.
    auto first = std::make_shared<LoopProbe>();
    waitForConfirmation(manager, first);
    // Taken before the second wait replaces the request and its id.
    const QUuid staleID = manager.pendingConfirmationRequest()->id;
    waitForConfirmation(manager, probe);
    letTheLoopRun();
    EXPECT_EQ(first->allowed, false);
    manager.answerConfirmation(staleID, true);
    letTheLoopRun();
    EXPECT_EQ(probe->resumes, 0) << "an answer to the earlier request does not reach the later one";
    manager.answerConfirmation(manager.pendingConfirmationRequest()->id, true);
    letTheLoopRun();
    EXPECT_EQ(probe->allowed, true);
    EXPECT_EQ(first->resumes, 1);

    // The shared probe already counts one waking from the confirmation above, so the later step is
    // checked through isAwaitingUserStep() and not through its count.
    auto firstStep = std::make_shared<LoopProbe>();
    waitForUserStep(manager, firstStep);
    waitForUserStep(manager, probe);
    letTheLoopRun();
    EXPECT_EQ(firstStep->resumes, 1);
    EXPECT_TRUE(manager.isAwaitingUserStep());
}

TEST_F(YorbAgentManagerTest, FinishKeepsTheMissionAndResetClearsIt)
{
    startTask();
    // Finishing empties the steps but keeps the mission text. Only the reset that follows clears
    // it.
    manager.finishAgentTask();
    EXPECT_FALSE(manager.isRunningAgentTask());
    EXPECT_TRUE(manager.agentSteps().isEmpty());
    EXPECT_EQ(manager.missionText(), QStringLiteral("Clean the build"));
    EXPECT_TRUE(manager.taskContinuesPrevious());
    manager.resetAgentTask();
    EXPECT_FALSE(manager.missionText());
    EXPECT_TRUE(manager.taskContinuesPrevious());
}

TEST_F(YorbAgentManagerTest, ADelayedFinishFromAnOldRunLeavesANewRunAlone)
{
    const std::optional<quint64> first = manager.beginLoop();
    ASSERT_TRUE(first);
    EXPECT_FALSE(manager.beginLoop()) << "a second run at the same time is refused";
    startTask();
    // Ending a loop does not finish the task at once but 2500 ms later. For this first run that
    // would be at 2500 on the clock.
    manager.endLoop(*first);

    clock.advance(2000ms);
    const std::optional<quint64> second = manager.beginLoop();
    ASSERT_TRUE(second);
    startTask();
    // The clock now stands at 3000, past the first run's deadline of 2500. The second run began at
    // 2000 and must have kept its flag and both rows.
    clock.advance(1000ms);
    EXPECT_TRUE(manager.isRunningAgentTask());
    EXPECT_EQ(manager.agentSteps().size(), 2);

    manager.endLoop(*first);
    EXPECT_TRUE(manager.isLoopRunning()) << "an old run's end leaves the new run alone";
    manager.endLoop(*second);
    // The second run ended at 3000, so its finish is due at 5500: at 5499 the task still runs, and
    // one more millisecond ends it.
    clock.advance(2499ms);
    EXPECT_TRUE(manager.isRunningAgentTask());
    clock.advance(1ms);
    EXPECT_FALSE(manager.isRunningAgentTask());
    EXPECT_EQ(manager.missionText(), QStringLiteral("Clean the build"));
}

TEST(YorbAgentManagerWaitMode, FromTheCallInput)
{
    struct Case {
        std::optional<double> toX;
        std::optional<double> toY;
        const char* input;
        UserStepWaitMode expected;
    };
    // Two coordinates together win over whatever wait_for says, while one alone does not count.
    // Otherwise the text is matched without regard to case but with its spaces, so " hover" is
    // unknown. Unknown text, a value that is not a string and a missing key all fall back to
    // click.
    const Case cases[] = {
        {10, 20, R"({"wait_for": "hover"})", UserStepWaitMode::userSaysContinue},
        {10, std::nullopt, R"({"wait_for": "Hover"})", UserStepWaitMode::hover},
        {std::nullopt, std::nullopt, R"({"wait_for": " hover"})", UserStepWaitMode::click},
        {std::nullopt, std::nullopt, R"({"wait_for": "RIGHT-CLICK"})", UserStepWaitMode::rightClick},
        {std::nullopt, std::nullopt, R"({"wait_for": "rightclick"})", UserStepWaitMode::rightClick},
        {std::nullopt, std::nullopt, R"({"wait_for": "right_click"})", UserStepWaitMode::rightClick},
        {std::nullopt, std::nullopt, R"({"wait_for": "CONTINUE"})", UserStepWaitMode::userSaysContinue},
        {std::nullopt, std::nullopt, R"({"wait_for": 3})", UserStepWaitMode::click},
        {std::nullopt, std::nullopt, R"({"wait_for": "double_click"})", UserStepWaitMode::click},
        {std::nullopt, std::nullopt, R"({})", UserStepWaitMode::click},
    };
    for (const Case& c : cases) {
        const QJsonObject input = QJsonDocument::fromJson(c.input).object();
        // Prints the JSON on failure, since a loop would otherwise not show which row broke.
        EXPECT_EQ(YorbAgentManager::parseWaitMode(c.toX, c.toY, input), c.expected) << c.input;
    }
}

} // namespace
