#include "CompanionFixture.h"
#include "FakeReplyParts.h"
#include "FakeSpeechParts.h"
#include "agent/YorbAgentManager.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

class CompanionTurn : public test::CompanionFixture {
protected:
    CompanionTurn()
    {
        answers->accessibility = true;
        makeCompanion([this](CompanionManager::Dependencies& parts) {
            auto voice = std::make_unique<test::FakeSystemVoice>();
            systemVoice = voice.get();
            parts.systemVoice = std::move(voice);
        });
    }

    test::FakeSystemVoice* systemVoice = nullptr;
};

} // namespace

// A typed request runs through the whole turn with the desktop's own capture and speech client:
// the agent loop answers, the speech service (not reachable here) fails, so the system voice speaks
// the answer without its tags, and the companion ends idle with the turn over.
TEST_F(CompanionTurn, TypedRequestIsAnsweredInTheSystemVoiceWhenSpeechFails)
{
    test::ScriptedModel model;
    test::IdleExecutor executor;
    companion->yorbAgentManager().setLoopServices({&model, &executor, {}, nullptr, nullptr});
    companion->start();

    companion->submitTypedRequest(QStringLiteral("what's on my screen"));
    ASSERT_TRUE(companion->isTurnRunning());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(10ms);
            return !companion->isTurnRunning();
        },
        20000));

    EXPECT_EQ(model.calls, 1);
    EXPECT_EQ(systemVoice->spoken, QStringList{QStringLiteral("It is your desktop.")});
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_TRUE(record->console.contains(QStringLiteral(
        "⌨️ Dictation: isDictationMode=false forced=false focusedIsTextInput=false selectedTextToImprove=nil")));
    if (const std::optional<CompanionScreenCapture> cursor = companion->lastCursorScreenCapture()) {
        EXPECT_DOUBLE_EQ(executor.scaleX, double(cursor->displayWidthInPoints) / cursor->screenshotWidthInPixels);
    }
    companion->stop();
}
