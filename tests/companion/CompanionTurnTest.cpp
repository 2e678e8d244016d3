#include "FakeCompanionParts.h"
#include "FakeReplyParts.h"
#include "FakeSpeechParts.h"
#include "agent/YorbAgentManager.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "app/core/AuthManager.h"
#include "companion/CompanionManager.h"
#include "support/FakeClock.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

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
    test::ScriptedModel model;
    test::IdleExecutor executor;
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
