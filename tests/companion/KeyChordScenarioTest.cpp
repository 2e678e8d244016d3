#include "CompanionFixture.h"
#include "FakeRequestParts.h"
#include "agent/YorbAgentManager.h"
#include "companion/CompanionManager.h"
#include "companion/pointing/UserStepGuide.h"
#include "companion/state/OnboardingState.h"
#include "companion/turn/ScreenCaptureRace.h"
#include "core/Settings.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/AppSettings.h"
#include "platform/x11/KeyModifierFlags.h"
#include "speech/dictation/PoclaDictationManager.h"

#include <QJsonObject>

#include <algorithm>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

constexpr quint64 ctrl = KeyModifierFlags::control;
constexpr quint64 alt = KeyModifierFlags::option;
constexpr quint64 shift = KeyModifierFlags::shift;

void detach(QCoro::Task<>)
{
}

QCoro::Task<> waitForAStep(YorbAgentManager& manager, QPointF at = QPointF(100, 100))
{
    co_await manager.awaitUserStep(QJsonObject(), at.x(), at.y(), QStringLiteral("Click Save"), std::nullopt,
                                   std::nullopt, UserStepWaitMode::click);
}

// Where the pointer is, as the point of its screen that a step without a capture names.
// The companion, started with every permission, its chords driven through a fake keyboard, the
// dictation engine real with a fake speech provider, and the desktop a press reads set by the test.
class KeyChordScenarioTest : public test::CompanionFixture {
protected:
    KeyChordScenarioTest() { makeCompanion(); }
    // The companion goes first: its chord sounds are written into sounds.
    ~KeyChordScenarioTest() override { companion.reset(); }

    void makeCompanion()
    {
        answers->accessibility = true;
        CompanionFixture::makeCompanion([this](CompanionManager::Dependencies& dependencies) {
            dependencies.pressContext = std::make_unique<test::FakePressContext>(desktop);
            dependencies.turn.meetingFlow = std::make_unique<test::RecordingMeetingFlow>(meetings);
            dependencies.turn.presentations = std::make_unique<test::RecordingPresentations>(presentations);
            dependencies.turn.pointerLocation = [this] { return pointer; };
            dependencies.captureScreens = [this](bool, int, bool allScreens) { return captureScreens(allScreens); };
            dependencies.turn.playChordSound = [this](KeyChordHandler::Sound sound, std::chrono::milliseconds lead) {
                sounds << QStringLiteral("%1 %2ms")
                              .arg(sound == KeyChordHandler::Sound::press ? QStringLiteral("press")
                                                                          : QStringLiteral("release"))
                              .arg(lead.count());
            };
        });
        companion->start();
        settle();
        record->events.clear();
        record->console.clear();
    }

    void keys(quint64 flags)
    {
        keySource->flags(flags);
        settle();
    }
    // The speech provider's final text for the recording just stopped.
    void finalText(const QString& text)
    {
        provider->final(text);
        settle();
    }
    void holdAndSay(quint64 chord, const QString& text)
    {
        keys(chord);
        keys(0);
        finalText(text);
    }
    bool isRecording() const { return companion->poclaDictationManager().isRecordingFromKeyboardShortcut(); }
    // After captureTime on the clock: the cursor screen, and the other one when asked for all,
    // labelled with the capture's number; the first failingCaptures fail.
    QCoro::Task<Result<QList<CompanionScreenCapture>>> captureScreens(bool allScreens)
    {
        capturedAllScreens << allScreens;
        const qsizetype number = capturedAllScreens.size();
        co_await ClockDelay(clock, captureTime, &captureContext, nullptr);
        if (number <= failingCaptures)
            co_return Result<QList<CompanionScreenCapture>>::failure(Error::plain("capture", 1, "no display"));
        QList<CompanionScreenCapture> screens;
        for (const bool isCursorScreen : {true, false})
            if (isCursorScreen || allScreens)
                screens.append({QByteArrayLiteral("jpeg"),
                                QStringLiteral("capture %1 %2").arg(number).arg(isCursorScreen ? "cursor" : "other"),
                                isCursorScreen, 1512, 982, QRectF(0, 0, 1512, 982), 1568, 1018});
        co_return Result<QList<CompanionScreenCapture>>::success(screens);
    }
    QString lastCursorScreenLabel() const
    {
        const std::optional<CompanionScreenCapture> capture = companion->lastCursorScreenCapture();
        return capture ? capture->label : QString();
    }
    // A turn whose request was handed on, and a step the agent waits for.
    void startATurnThatWaitsForAStep()
    {
        companion->submitTypedRequest(QStringLiteral("show me how to save"));
        settle();
        ASSERT_TRUE(companion->isTurnRunning());
        // Shown before the step, so the step makes no windows: the turn's own capture must not be
        // given the time to finish and end the turn.
        companion->showOverlay();
        awaitAStep();
        record->events.clear();
    }
    // The agent asks the user to click (at (100, 100) of a screen) and the companion shows it.
    void awaitAStep(QPointF at = QPointF(100, 100))
    {
        detach(waitForAStep(companion->yorbAgentManager(), at));
        ASSERT_TRUE(companion->yorbAgentManager().isAwaitingUserStep());
        settle();
        ASSERT_EQ(companion->voiceState(), CompanionVoiceState::awaitingUserStep);
    }

    std::shared_ptr<test::PressDesktop> desktop = std::make_shared<test::PressDesktop>();
    std::shared_ptr<test::MeetingRecord> meetings = std::make_shared<test::MeetingRecord>();
    std::shared_ptr<QStringList> presentations = std::make_shared<QStringList>();
    QStringList sounds;
    // Whether each capture so far was asked for every screen.
    QList<bool> capturedAllScreens;
    int failingCaptures = 0;
    static constexpr std::chrono::milliseconds captureTime{40};
    QObject captureContext;
    // The mouse pointer the companion sees; the display's own is shared with other tests.
    QPointF pointer;
};

} // namespace

TEST_F(KeyChordScenarioTest, AKeysQuestionStartsTheWalkthroughAndNoTurn)
{
    keys(ctrl | alt);
    EXPECT_EQ(sounds, QStringList({"press 200ms"}));
    EXPECT_TRUE(isRecording());
    keys(0);
    EXPECT_EQ(sounds, QStringList({"press 200ms", "release 100ms"}));
    finalText(QStringLiteral("which keys do I press"));

    EXPECT_EQ(*presentations, QStringList({"keys walkthrough"}));
    EXPECT_FALSE(companion->isTurnRunning());
    EXPECT_EQ(companion->lastTranscript(), QStringLiteral("which keys do I press"));
    EXPECT_EQ(record->events,
              QStringList({"push_to_talk_started", "push_to_talk_released", "user_message_sent character_count=21"}));
    EXPECT_TRUE(
        record->console.contains(QStringLiteral("🗣️ Companion received transcript: which keys do I press")));
}

TEST_F(KeyChordScenarioTest, APressDuringTheOnboardingVideoDoesNothing)
{
    companion->core().onboarding.setShowVideo(true);
    keys(ctrl | alt);
    keys(0);
    EXPECT_TRUE(sounds == QStringList({"release 100ms"})) << "only the release is heard";
    EXPECT_EQ(desktop->focusReads, 0) << "no snapshot";
    EXPECT_FALSE(companion->poclaDictationManager().isDictationBusy());
    EXPECT_EQ(provider->opened, 0) << "no dictation";
}

TEST_F(KeyChordScenarioTest, APushToTalkPressWhileAStepWaitsKeepsTheTurnAndItsPointer)
{
    startATurnThatWaitsForAStep();
    keys(ctrl | alt);
    EXPECT_TRUE(companion->isTurnRunning());
    EXPECT_TRUE(companion->yorbAgentManager().isAwaitingUserStep());
    EXPECT_EQ(companion->detectedElementBubbleText(), QStringLiteral("Click Save"));
    keys(0);
    // Nothing was heard: the words, even none, still answer the step.
    finalText(QString());
    EXPECT_FALSE(companion->yorbAgentManager().isAwaitingUserStep());
    EXPECT_EQ(companion->yorbAgentManager().pendingStepResumeOutcome(),
              UserStepResumeOutcome::spokeTranscript(QString()));
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::processing);
}

TEST_F(KeyChordScenarioTest, ADictationPressWhileAStepWaitsEndsTheTurnAndTheStep)
{
    startATurnThatWaitsForAStep();
    desktop->focused = {FocusedTextInputInfo{true, std::nullopt, std::nullopt}, std::nullopt};
    keys(ctrl | shift);
    EXPECT_FALSE(companion->isTurnRunning());
    EXPECT_FALSE(companion->yorbAgentManager().isAwaitingUserStep());
    EXPECT_EQ(companion->detectedElementScreenLocation(), std::nullopt);
    keys(0);
    finalText(QStringLiteral("dear team"));
    EXPECT_TRUE(companion->isTurnRunning()) << "the dictated text became a turn of its own";
    EXPECT_TRUE(record->events.isEmpty()) << "dictation sends no talk events";
    EXPECT_TRUE(record->console.contains(QStringLiteral("🗣️ Dictation chord received transcript: dear team")));
}

TEST_F(KeyChordScenarioTest, AClickOnTheStepsTargetResumesTheAgentAndWakesTheWatchdog)
{
    awaitAStep();
    ASSERT_TRUE(companion->detectedElementScreenLocation());
    pointer = *companion->detectedElementScreenLocation();
    EXPECT_FALSE(companion->isVoiceStateWatchdogArmed()) << "paused while the user works";
    ASSERT_TRUE(record->userStepMonitor.handler);

    record->userStepMonitor.handler();
    settle();
    EXPECT_TRUE(companion->isVoiceStateWatchdogArmed());
    EXPECT_FALSE(record->userStepMonitor.handler) << "the monitor is gone at once";
    EXPECT_TRUE(companion->yorbAgentManager().isAwaitingUserStep()) << "the agent goes on a moment later";
    clock.advance(UserStepGuide::resumeDelay);
    settle();
    EXPECT_FALSE(companion->yorbAgentManager().isAwaitingUserStep());
    EXPECT_EQ(companion->yorbAgentManager().pendingStepResumeOutcome(),
              (UserStepResumeOutcome{UserStepResumeOutcome::clicked, {}}));
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::processing);
    EXPECT_EQ(companion->detectedElementScreenLocation(), std::nullopt);
}

TEST_F(KeyChordScenarioTest, AHoldOverThirtySecondsIsStoppedAndTheLaterReleaseIsHarmless)
{
    keys(ctrl | alt);
    clock.advance(29999ms);
    settle();
    EXPECT_TRUE(isRecording());
    clock.advance(1ms);
    settle();
    EXPECT_FALSE(isRecording());
    EXPECT_TRUE(record->console.contains(QStringLiteral("⚠️ Push-to-talk timeout — forcing stop")));
    EXPECT_EQ(provider->session->finalRequests, 1);

    keys(0);
    EXPECT_EQ(provider->session->finalRequests, 1) << "the release finds the recording already stopped";
    EXPECT_EQ(sounds.last(), QStringLiteral("release 100ms"));
    finalText(QStringLiteral("open the terminal"));
    EXPECT_TRUE(companion->isTurnRunning());
}

TEST_F(KeyChordScenarioTest, AReleaseWithoutAPressOnlySoundsAndCounts)
{
    using Transition = PoclaPushToTalkShortcut::ShortcutTransition;
    emit companion->shortcutMonitor().shortcutTransitionPublisher(Transition::released);
    emit companion->shortcutMonitor().shortcutTransitionPublisher(Transition::none);
    settle();
    EXPECT_EQ(sounds, QStringList({"release 100ms"}));
    EXPECT_EQ(record->events, QStringList({"push_to_talk_released"}));
    EXPECT_FALSE(companion->poclaDictationManager().isDictationBusy());
    EXPECT_EQ(provider->opened, 0);
}

TEST_F(KeyChordScenarioTest, ATypedStartOfAMeetingIsAnsweredWhereMeetingsAreUnsupported)
{
    companion->submitTypedRequest(QStringLiteral("start transcribing"));
    settle();
    EXPECT_EQ(meetings->calls, QStringList({"announce"}));
    EXPECT_FALSE(companion->isTurnRunning());
}

TEST_F(KeyChordScenarioTest, SwitchingChordsBeforeTheTextCameStartsTheNewOneAfresh)
{
    keys(ctrl | alt);
    keys(ctrl | shift); // the talk chord is let go and the dictation chord pressed at once
    EXPECT_TRUE(record->console.contains(
        QStringLiteral("⚠️ Dictation chord pressed while dictation stuck — force-cancelling previous session")));
    EXPECT_EQ(provider->opened, 2);
    EXPECT_TRUE(isRecording());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::listening);
    keys(0);
    finalText(QStringLiteral("hello there"));
    EXPECT_EQ(companion->lastTranscript(), QStringLiteral("hello there"));
    EXPECT_TRUE(record->console.contains(QStringLiteral("🗣️ Dictation chord received transcript: hello there")));
    EXPECT_FALSE(record->console.contains(QStringLiteral("🗣️ Companion received transcript: hello there")));
}

TEST_F(KeyChordScenarioTest, WithTheCursorOffThePressShowsTheOverlayOnceAndWithoutItsWelcome)
{
    AppSettings::setValue(Settings::kolviCursorEnabled.key, false);
    makeCompanion();
    OverlayWindowManager& overlay = companion->overlayWindowManager();
    ASSERT_FALSE(companion->isOverlayVisible());
    keys(ctrl | alt);
    EXPECT_TRUE(companion->isOverlayVisible());
    EXPECT_TRUE(overlay.hasShownOverlayBefore) << "no welcome";
    EXPECT_TRUE(overlay.isShowingOverlay());
    const QList<OverlayWindow*> windows = overlay.overlayWindows();
    keys(0);
    keys(ctrl | alt);
    EXPECT_EQ(overlay.overlayWindows(), windows) << "a visible overlay is not shown again";
}

// Either chord's release starts grabbing every screen while the recogniser finishes, and the turn
// its words start uses those screens instead of grabbing its own.
TEST_F(KeyChordScenarioTest, AReleaseGrabsTheScreensOfTheTurnItsWordsStart)
{
    for (const quint64 chord : {ctrl | alt, ctrl | shift}) {
        capturedAllScreens.clear();
        keys(chord);
        EXPECT_TRUE(capturedAllScreens.isEmpty()) << "not while the user talks";
        keys(0);
        EXPECT_EQ(capturedAllScreens, QList<bool>{true}) << "before the text came";
        finalText(QStringLiteral("what does this error mean"));
        clock.advance(captureTime);
        settle();
        EXPECT_EQ(capturedAllScreens, QList<bool>{true});
        EXPECT_EQ(lastCursorScreenLabel(), QStringLiteral("capture 1 cursor"));
    }
}

// The screens of a release whose words were a command are nobody's: a typed request that follows
// grabs its own, for what it names.
TEST_F(KeyChordScenarioTest, ATypedTurnAfterACommandGrabsItsOwnScreens)
{
    holdAndSay(ctrl | alt, QStringLiteral("which keys do I press"));
    ASSERT_EQ(*presentations, QStringList({"keys walkthrough"}));
    companion->submitTypedRequest(QStringLiteral("what does this error mean"));
    settle();
    clock.advance(captureTime);
    settle();
    EXPECT_EQ(capturedAllScreens, QList<bool>({true, false}));
    EXPECT_EQ(lastCursorScreenLabel(), QStringLiteral("capture 2 cursor"));
}

// Screens that could not be grabbed at the release are grabbed again for the turn, after the
// race's pause.
TEST_F(KeyChordScenarioTest, AReleaseWhoseScreensFailedHasThemGrabbedAgain)
{
    failingCaptures = 1;
    holdAndSay(ctrl | alt, QStringLiteral("what does this error mean"));
    clock.advance(captureTime);
    settle();
    EXPECT_EQ(capturedAllScreens, QList<bool>{true});
    clock.advance(ScreenCaptureRace::retryPause + captureTime);
    settle();
    EXPECT_EQ(capturedAllScreens, QList<bool>({true, false}));
    EXPECT_EQ(lastCursorScreenLabel(), QStringLiteral("capture 2 cursor"));
}
