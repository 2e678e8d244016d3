#include "FakeCompanionParts.h"
#include "FakeSpeechParts.h"
#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "app/core/AuthManager.h"
#include "companion/CompanionManager.h"
#include "support/FakeClock.h"
#include "tools/AgentToolExecuting.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The model answers every turn with one sentence and calls no tool.
class AnsweringModel : public AgentTurnSending {
public:
    int calls = 0;
    QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString, QJsonArray, QJsonArray, std::optional<QString>,
                                                       TextChunkHandler, CancelTokenPtr) override
    {
        ++calls;
        co_return Result<AgentTurnResult>::success({QStringLiteral("It is your desktop. [POINT:none]"), {}, {}, {}});
    }
};

class IdleExecutor : public AgentToolExecuting {
public:
    YorbToolMode toolMode() const override { return m_mode; }
    void setToolMode(YorbToolMode mode) override { m_mode = mode; }
    std::optional<QString> authorizationToken() const override { return std::nullopt; }
    void setAuthorizationToken(const std::optional<QString>&) override {}
    double lastScreenshotScaleX() const override { return scaleX; }
    double lastScreenshotScaleY() const override { return scaleY; }
    void setLastScreenshotScale(double x, double y) override
    {
        scaleX = x;
        scaleY = y;
    }
    QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall call) override
    {
        co_return AgentToolExecutionResult::text(call.toolUseID, QStringLiteral("ok"), false);
    }
    std::optional<QString> riskyCommandReason(const QString&) const override { return std::nullopt; }

    double scaleX = 0;
    double scaleY = 0;

private:
    YorbToolMode m_mode = YorbToolMode::agentTask;
};

} // namespace

// A typed request runs through the whole turn: the agent loop answers, the speech service (not
// reachable here) fails, so the system voice speaks the answer without its tags, and the companion
// ends idle with the turn over.
TEST(CompanionTurn, TypedRequestIsAnsweredInTheSystemVoiceWhenSpeechFails)
{
    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt};
    auto answers = std::make_shared<test::PermissionAnswers>();
    answers->accessibility = true;
    auto record = std::make_shared<test::CompanionRecord>();
    CompanionManager::Dependencies dependencies = test::fakeCompanionParts(answers, clock, nullptr, record);
    auto voice = std::make_unique<test::FakeSystemVoice>();
    test::FakeSystemVoice* systemVoice = voice.get();
    dependencies.systemVoice = std::move(voice);
    CompanionManager companion(auth, std::move(dependencies));
    AnsweringModel model;
    IdleExecutor executor;
    companion.yorbAgentManager().setLoopServices({&model, &executor, {}, nullptr, nullptr});
    companion.start();

    companion.submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(companion.isTurnRunning());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(10ms);
            return !companion.isTurnRunning();
        },
        20000));

    EXPECT_EQ(model.calls, 1);
    EXPECT_EQ(systemVoice->spoken, QStringList{QStringLiteral("It is your desktop.")});
    EXPECT_EQ(companion.voiceState(), CompanionVoiceState::idle);
    EXPECT_TRUE(record->console.contains(QStringLiteral(
        "⌨️ Dictation: isDictationMode=false forced=false focusedIsTextInput=false selectedTextToImprove=nil")));
    if (const std::optional<CompanionScreenCapture> cursor = companion.lastCursorScreenCapture()) {
        EXPECT_DOUBLE_EQ(executor.scaleX, double(cursor->displayWidthInPoints) / cursor->screenshotWidthInPixels);
    }
    companion.stop();
}
