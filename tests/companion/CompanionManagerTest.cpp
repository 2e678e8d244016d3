#include "FakeCompanionParts.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "app/core/AuthManager.h"
#include "companion/CompanionManager.h"
#include "overlay/OverlayWindowManager.h"
#include "platform/AppSettings.h"
#include "speech/dictation/DictationEngineFakes.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

void detach(QCoro::Task<>) {}

class CompanionManagerTest : public ::testing::Test {
protected:
    CompanionManagerTest()
    {
        auto provider = std::make_unique<test::FakeProvider>();
        this->provider = provider.get();
        auto engine = std::make_unique<PoclaDictationManager>(PoclaDictationManager::Dependencies{
            std::move(provider), std::make_unique<test::FakeCapture>(), std::make_unique<test::FakePermissions>(), &clock});
        CompanionManager::Dependencies dependencies = test::fakeCompanionParts(answers, clock, &keySource);
        dependencies.dictationManager = std::move(engine);
        companion = std::make_unique<CompanionManager>(auth, std::move(dependencies));
    }

    bool monitoring() const { return keySource->running; }

    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt};
    std::shared_ptr<test::PermissionAnswers> answers = std::make_shared<test::PermissionAnswers>();
    test::FakeKeySource* keySource = nullptr;
    test::FakeProvider* provider = nullptr;
    std::unique_ptr<CompanionManager> companion;
};

TEST_F(CompanionManagerTest, PollsEveryOneAndAHalfSecondsUntilAccessibilityIsGrantedThenMonitors)
{
    companion->start();
    EXPECT_FALSE(companion->hasAccessibilityPermission());
    EXPECT_FALSE(monitoring());
    EXPECT_TRUE(companion->isPollingPermissions());
    EXPECT_EQ(answers->accessibilityChecks, 1);

    clock.advance(1499ms);
    EXPECT_EQ(answers->accessibilityChecks, 1);
    clock.advance(1ms);
    EXPECT_EQ(answers->accessibilityChecks, 2);
    EXPECT_FALSE(monitoring());

    answers->accessibility = true;
    clock.advance(1500ms);
    EXPECT_TRUE(companion->hasAccessibilityPermission());
    EXPECT_TRUE(monitoring());
    EXPECT_FALSE(companion->isPollingPermissions());
    clock.advance(6000ms);
    EXPECT_EQ(answers->accessibilityChecks, 3);
}

TEST_F(CompanionManagerTest, EveryRefreshSwitchesTheMonitorWithAccessibility)
{
    answers->accessibility = true;
    companion->start();
    EXPECT_TRUE(monitoring());
    EXPECT_FALSE(companion->isPollingPermissions()) << "nothing to wait for";

    answers->accessibility = false;
    companion->refreshPermissions();
    EXPECT_FALSE(monitoring());
    answers->accessibility = true;
    companion->refreshPermissions();
    EXPECT_TRUE(monitoring());
}

TEST_F(CompanionManagerTest, ASlowDesktopNeverHoldsUpThePollOrStacksReads)
{
    answers->answerTime = 10000ms;
    answers->accessibility = true;
    companion->start();
    EXPECT_TRUE(companion->isRunning()) << "start returns before the desktop answers";
    EXPECT_FALSE(companion->hasAccessibilityPermission());
    bool refreshed = false;
    auto refresh = [&]() -> QCoro::Task<> {
        co_await companion->refreshPermissions();
        refreshed = true;
    };
    QCoro::Task<> waiting = refresh();

    clock.advance(9999ms); // six poll ticks while the read is out
    EXPECT_EQ(answers->accessibilityChecks, 1);
    EXPECT_FALSE(refreshed);
    EXPECT_FALSE(monitoring());

    clock.advance(1ms);
    settle();
    EXPECT_TRUE(refreshed) << "a refresh asked for meanwhile ends with the read under way";
    EXPECT_TRUE(companion->hasAccessibilityPermission());
    EXPECT_TRUE(monitoring());
    EXPECT_FALSE(companion->isPollingPermissions());
}

TEST_F(CompanionManagerTest, AnAnswerArrivingAfterStopStartsNoListening)
{
    answers->answerTime = 1000ms;
    answers->accessibility = true;
    companion->start();
    companion->stop();
    clock.advance(1000ms);
    EXPECT_FALSE(monitoring());
    EXPECT_FALSE(companion->isPollingPermissions());
}

TEST_F(CompanionManagerTest, ScreenContentComesFromTheSettingAndIsNeverTakenBack)
{
    answers->accessibility = true;
    companion->start();
    EXPECT_TRUE(companion->hasScreenRecordingPermission());
    EXPECT_TRUE(companion->hasMicrophonePermission());
    EXPECT_FALSE(companion->hasScreenContentPermission());
    EXPECT_FALSE(companion->allPermissionsGranted());

    AppSettings::setValue(CompanionManager::hasScreenContentPermissionKey, true);
    companion->refreshPermissions();
    EXPECT_TRUE(companion->allPermissionsGranted());
    AppSettings::setValue(CompanionManager::hasScreenContentPermissionKey, false);
    companion->refreshPermissions();
    EXPECT_TRUE(companion->hasScreenContentPermission());

    answers->microphone = false;
    companion->refreshPermissions();
    EXPECT_FALSE(companion->allPermissionsGranted());
}

TEST_F(CompanionManagerTest, StartShowsTheOverlayOnEveryScreenOnlyForAnOnboardedUserWithEveryPermission)
{
    struct Case {
        bool onboarded;
        bool accessibility;
        bool shown;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        AppSettings::setValue(CompanionManager::hasCompletedOnboardingKey, c.onboarded);
        AppSettings::setValue(CompanionManager::hasScreenContentPermissionKey, true);
        answers->accessibility = c.accessibility;
        companion->start();
        const OverlayWindowManager& overlay = companion->overlayWindowManager();
        EXPECT_EQ(companion->isOverlayVisible(), c.shown);
        EXPECT_EQ(overlay.overlayScreens().size(), c.shown ? QGuiApplication::screens().size() : 0);
        companion->stop();
        EXPECT_FALSE(overlay.isShowingOverlay());
        EXPECT_FALSE(companion->isOverlayVisible());
    }
}

TEST_F(CompanionManagerTest, VoiceStateFollowsTheDictationEngineWhileStarted)
{
    answers->accessibility = true;
    companion->start();
    PoclaDictationManager& engine = companion->poclaDictationManager();
    detach(engine.startShortcutDictation({}, {}));
    clock.advance(PoclaDictationManager::initialPermissionPause);
    settle();
    ASSERT_TRUE(engine.isRecordingFromKeyboardShortcut());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::listening);
    // The overlay sees the same state through its own narrow view of the companion.
    EXPECT_EQ(companion->overlayState().voiceState(), CompanionVoiceState::listening);

    engine.stopDictation(PoclaDictationStartSource::keyboardShortcut);
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::processing);
    provider->final(QStringLiteral("hello"));
    settle();
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_EQ(companion->overlayState().voiceState(), CompanionVoiceState::idle);

    // Stopping cancels a dictation under way and lets go of the engine's state.
    detach(engine.startShortcutDictation({}, {}));
    clock.advance(PoclaDictationManager::initialPermissionPause);
    settle();
    ASSERT_TRUE(engine.isRecordingFromKeyboardShortcut());
    companion->stop();
    EXPECT_FALSE(engine.isDictationBusy());
    EXPECT_FALSE(monitoring());
    detach(engine.startShortcutDictation({}, {}));
    clock.advance(PoclaDictationManager::initialPermissionPause);
    settle();
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}

TEST_F(CompanionManagerTest, StopEndsThePollAndIsHarmlessWhenNeverStarted)
{
    companion->stop();
    EXPECT_FALSE(companion->isRunning());

    companion->start();
    ASSERT_TRUE(companion->isPollingPermissions());
    companion->stop();
    EXPECT_FALSE(companion->isPollingPermissions());
    clock.advance(5000ms);
    EXPECT_EQ(answers->accessibilityChecks, 1);

    // The same companion starts again on the next sign-in.
    companion->start();
    EXPECT_TRUE(companion->isRunning());
    EXPECT_EQ(answers->accessibilityChecks, 2);
}

} // namespace
