/*
 * Drives a real CompanionManager, built on fakes by the fixture, through permissions, settings,
 * voice state, overlay and shutdown. A test sets what the fake desktop will answer, starts the
 * companion, moves the fake clock by hand and lets queued work run with settle, then checks the
 * companion itself or the record of what it logged and sent. Much of it guards the start and stop
 * pair: start begins the permission poll and the subscriptions, stop has to end them, and a later
 * start must not double them. Settings read at construction have to be stored before makeCompanion
 * is called.
 */
#include "companion/CompanionManager.h"
#include "CompanionFixture.h"
#include "FakeSpeechParts.h"
#include "agent/YorbAgentManager.h"
#include "core/Settings.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/AppSettings.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "tools/StandardAgentTools.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Lets a test start a coroutine and go on without awaiting it. A QCoro task runs eagerly up to its
// first suspension before it gets here, and dropping the task object does not cancel the
// coroutine, which resumes later when the clock or event loop wakes it.
void detach(QCoro::Task<>)
{
}

// Picks the permission events out of the record in the order they were sent, so comparing the
// result with a list checks order and repeats too. Single grants are matched by prefix because the
// permission's name follows in the same string.
QStringList grants(const test::CompanionRecord& record)
{
    QStringList found;
    for (const QString& event : record.events) {
        if (event.startsWith(QStringLiteral("permission_granted"))
            || event == QStringLiteral("all_permissions_granted"))
            found.append(event);
    }
    return found;
}

class CompanionManagerTest : public test::CompanionFixture {
protected:
    CompanionManagerTest() { makeCompanion(); }

    // Two switches are enough because the fake answers already grant screen recording and the
    // microphone. Screen content is no desktop answer but a saved setting, so it is written to the
    // store. Call this before the read that is meant to see it.
    void grantEverything()
    {
        answers->accessibility = true;
        AppSettings::setValue(Settings::screenContentPermission.key, true);
    }

    // Listening for the shortcut depends on accessibility, so the fake key source's running flag
    // shows whether the companion acted on a grant or a loss, not merely noted it.
    bool monitoring() const { return keySource->running; }
};

TEST_F(CompanionManagerTest, ConstructionReadsTheSettingsAndStartsNothing)
{
    AppSettings::setValue(Settings::cursorColor.key, QStringLiteral("green"));
    // The value is stored under the older key alone, so reading false below also proves that
    // construction takes over the older setting.
    AppSettings::setValue(Settings::kolviCursorEnabled.olderKey, false);
    AppSettings::setValue(Settings::roastMode.key, true);
    AppSettings::setValue(Settings::dockIcon.key, true);
    // The companion made by the test class's constructor read its settings before these were
    // written; a new one is needed to see them.
    makeCompanion();
    EXPECT_EQ(companion->cursorColor(), YorbCursorColor::green);
    EXPECT_FALSE(companion->isKolviCursorEnabled());
    EXPECT_TRUE(companion->isRoastModeEnabled());
    EXPECT_FALSE(companion->isTypedReplyInTextEnabled());
    EXPECT_TRUE(companion->isDockIconEnabled());
    // No permission was asked about, no timer is pending and no event was sent: all of that waits
    // for start.
    EXPECT_EQ(answers->accessibilityChecks, 0);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_TRUE(record->events.isEmpty());
}

TEST_F(CompanionManagerTest, TheAgentLoopGetsTheToolExecutorAndTheToolsOfBothModes)
{
    const AgentLoopServices& loop = companion->yorbAgentManager().loopServices();
    ASSERT_NE(loop.toolExecutor, nullptr);
    ASSERT_NE(loop.model, nullptr);
    // Each mode is compared with its own definitions, so tools handed over for one mode only, or
    // swapped between the two, would fail here.
    EXPECT_EQ(loop.tools.forMode(YorbToolMode::agentTask), StandardAgentTools::definitions(YorbToolMode::agentTask));
    EXPECT_EQ(loop.tools.forMode(YorbToolMode::guidedWalkthrough),
              StandardAgentTools::definitions(YorbToolMode::guidedWalkthrough));
}

TEST_F(CompanionManagerTest, ACursorColourChosenNowIsTheOneOfTheNextLaunch)
{
    QSignalSpy colourChanges(companion.get(), &CompanionManager::cursorColorChanged);
    companion->setCursorColor(YorbCursorColor::red);
    EXPECT_EQ(colourChanges.count(), 1);
    EXPECT_EQ(companion->cursorColor(), YorbCursorColor::red);
    // The new companion shares nothing with the old one but the settings store, so red can only
    // have come from there.
    makeCompanion();
    EXPECT_EQ(companion->cursorColor(), YorbCursorColor::red);
}

TEST_F(CompanionManagerTest, EverySettingsToggleIsSavedAndPublishedWhoeverChangesIt)
{
    // Pointers to the setter and getter let one loop put the three toggles through the same steps.
    // The setting is held by reference, not copied.
    struct Case {
        const char* name;
        const Setting<bool>& setting;
        void (CompanionManager::*set)(bool);
        bool (CompanionManager::*read)() const;
    };
    const Case cases[] = {
        {"roast mode", Settings::roastMode, &CompanionManager::setRoastModeEnabled,
         &CompanionManager::isRoastModeEnabled},
        {"typed reply in text", Settings::typedReplyInText, &CompanionManager::setTypedReplyInTextEnabled,
         &CompanionManager::isTypedReplyInTextEnabled},
        {"taskbar entry", Settings::dockIcon, &CompanionManager::setDockIconEnabled,
         &CompanionManager::isDockIconEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case starts counting at zero. The three toggles share this one
        // signal, so a count of 1 after the setter also shows that saving the value does not
        // publish the change a second time.
        QSignalSpy published(companion.get(), &CompanionManager::settingsChanged);
        (companion.get()->*c.set)(true);
        EXPECT_TRUE(AppSettings::boolValue(c.setting.key)) << "saved at once";
        EXPECT_TRUE((companion.get()->*c.read)());
        EXPECT_EQ(published.count(), 1);

        // A settings page writes the setting itself; the coordinator's property follows.
        record->settings->setValue(c.setting, false);
        EXPECT_FALSE((companion.get()->*c.read)());
        EXPECT_EQ(published.count(), 2);
    }

    // The cursor toggle is apart from the table because it announces itself through a signal of
    // its own.
    QSignalSpy cursorToggle(companion.get(), &CompanionManager::isKolviCursorEnabledChanged);
    record->settings->setValue(Settings::kolviCursorEnabled, false);
    EXPECT_FALSE(companion->isKolviCursorEnabled());
    EXPECT_EQ(cursorToggle.count(), 1);
    record->settings->setValue(Settings::cursorColor, QStringLiteral("yellow"));
    EXPECT_EQ(companion->overlayState().cursorColor(), YorbCursorColor::yellow) << "the overlay's copy follows";
}

TEST_F(CompanionManagerTest, LeavingProcessingDropsTheDeepThinkingLabel)
{
    QSignalSpy stateChanges(companion.get(), &CompanionManager::voiceStateChanged);
    companion->core().voice.setDeepThinkingLabel(QStringLiteral("Thinking deeper"));
    companion->core().voice.setState(CompanionVoiceState::idle);
    EXPECT_EQ(stateChanges.count(), 0) << "the same state again is no change";
    EXPECT_EQ(companion->deepThinkingLabel(), QStringLiteral("Thinking deeper"));

    // Entering processing keeps the label, and the step from processing to responding clears it.
    // Those two steps are the two state changes counted at the end; the repeated idle above adds
    // none.
    companion->core().voice.setState(CompanionVoiceState::processing);
    EXPECT_EQ(companion->deepThinkingLabel(), QStringLiteral("Thinking deeper"));
    companion->core().voice.setState(CompanionVoiceState::responding);
    EXPECT_EQ(companion->deepThinkingLabel(), std::nullopt);
    EXPECT_EQ(stateChanges.count(), 2);
}

TEST_F(CompanionManagerTest, TheTypedRequestPanelWaitsWhileARequestIsPreparedOrAnswered)
{
    TypedRequestPanel& panel = companion->textInputPanelController();
    EXPECT_EQ(&panel, &companion->textInputPanelController()) << "made once";
    // The rule is handed to the panel's maker when the panel is first asked for, so the panel has
    // to be fetched above before the record holds anything to call.
    ASSERT_TRUE(record->panelOpenRule);
    const std::pair<CompanionVoiceState, bool> cases[] = {
        {CompanionVoiceState::idle, true},
        {CompanionVoiceState::listening, true},
        {CompanionVoiceState::processing, false},
        {CompanionVoiceState::responding, false},
        {CompanionVoiceState::awaitingUserStep, true},
    };
    for (const auto& [state, mayOpen] : cases) {
        companion->core().voice.setState(state);
        EXPECT_EQ(record->panelOpenRule(), mayOpen) << voiceStateName(state).toStdString();
    }
    // The record keeps the rule alive after the companion is destroyed. The rule must therefore
    // notice that its companion is gone and answer false instead of reaching into a deleted
    // object.
    companion.reset();
    EXPECT_FALSE(record->panelOpenRule()) << "no panel opens for a companion that is gone";
}

TEST_F(CompanionManagerTest, AFirstReadWithEverythingGrantedReportsEachGrantOnceAndNeverRelaunches)
{
    grantEverything();
    companion->start();
    // No settle is needed after start: with no answer time set, the fakes reply at once and the
    // first read is finished when start returns.
    EXPECT_TRUE(companion->allPermissionsGranted());
    EXPECT_EQ(grants(*record),
              (QStringList{QStringLiteral("permission_granted permission=accessibility"),
                           QStringLiteral("permission_granted permission=screen_recording"),
                           QStringLiteral("permission_granted permission=microphone"),
                           QStringLiteral("all_permissions_granted")}));
    EXPECT_TRUE(record->console.contains(QStringLiteral(
        "🔑 Kolvi start — accessibility: true, screen: true, mic: true, screenContent: true, onboarded: false")));
    EXPECT_TRUE(record->console.contains(
        QStringLiteral("🔑 Permissions — accessibility: true, screen: true, mic: true, screenContent: false")))
        << "the screen-content flag as it stood before the read";
    EXPECT_TRUE(AppSettings::boolValue(Settings::screenRecordingConfirmed.key));
    // Deleting the file makes a write visible, since saving anything would create it again. In
    // 5000 ms the poll ticks at 1500, 3000 and 4500, so three reads pass without storing a value
    // or repeating an event.
    const QString settingsFile = AppSettings::open()->fileName();
    ASSERT_TRUE(QFile::remove(settingsFile));
    clock.advance(5000ms);
    // Screen recording was already granted at the first read. A relaunch belongs to a grant that
    // turns up while the program runs, as in the next test.
    EXPECT_EQ(record->relaunches, 0);
    EXPECT_EQ(grants(*record).size(), 4) << "later reads find nothing new";
    EXPECT_FALSE(QFile::exists(settingsFile)) << "the polls leave the settings file alone";
}

TEST_F(CompanionManagerTest, ScreenRecordingGrantedWhileRunningRestartsTheProgram)
{
    // The first read has to see the permission missing; otherwise the later grant would not count
    // as a change and no relaunch would follow.
    answers->screenRecording = false;
    companion->start();
    answers->screenRecording = true;
    clock.advance(1500ms);
    EXPECT_TRUE(companion->hasScreenRecordingPermission());
    EXPECT_TRUE(grants(*record).contains(QStringLiteral("permission_granted permission=screen_recording")));
    // The relaunch comes 800 ms after the poll that saw the grant: at 799 ms nothing has happened,
    // and one more millisecond triggers it.
    clock.advance(799ms);
    EXPECT_EQ(record->relaunches, 0);
    clock.advance(1ms);
    EXPECT_EQ(record->relaunches, 1);
}

TEST_F(CompanionManagerTest, AnyMissingPermissionMeansNotAllGranted)
{
    grantEverything();
    companion->start();
    ASSERT_TRUE(companion->allPermissionsGranted());
    for (bool test::PermissionAnswers::*missing :
         {&test::PermissionAnswers::accessibility, &test::PermissionAnswers::screenRecording,
          &test::PermissionAnswers::microphone}) {
        (*answers).*missing = false;
        // The returned task can be ignored because the fakes answer at once, so the refresh is
        // complete before the next line reads the result.
        companion->refreshPermissions();
        EXPECT_FALSE(companion->allPermissionsGranted());
        (*answers).*missing = true;
        companion->refreshPermissions();
        EXPECT_TRUE(companion->allPermissionsGranted());
    }
    // One event comes from the start and one from each of the three permissions regained. The
    // event marks the passage from incomplete to complete, so it may repeat after a loss.
    EXPECT_EQ(grants(*record).count(QStringLiteral("all_permissions_granted")), 4);
}

TEST_F(CompanionManagerTest, ThePollFollowsAccessibilityUntilStopped)
{
    companion->start();
    EXPECT_FALSE(monitoring());
    // start reads once immediately, and the next read comes a full 1500 ms later, which the steps
    // of 1499 and 1 ms pin down.
    EXPECT_EQ(answers->accessibilityChecks, 1);
    clock.advance(1499ms);
    EXPECT_EQ(answers->accessibilityChecks, 1);
    clock.advance(1ms);
    EXPECT_EQ(answers->accessibilityChecks, 2);

    answers->accessibility = true;
    clock.advance(1500ms);
    EXPECT_TRUE(monitoring());
    answers->accessibility = false;
    clock.advance(1500ms);
    EXPECT_FALSE(monitoring()) << "the poll goes on after the grant and sees it taken away";
    answers->accessibility = true;
    clock.advance(1500ms);
    EXPECT_TRUE(monitoring());

    companion->stop();
    EXPECT_FALSE(monitoring());
    EXPECT_FALSE(companion->isPollingPermissions());
    const int checks = answers->accessibilityChecks;
    // Four poll periods pass, so a timer that survived stop would have raised the count.
    clock.advance(6000ms);
    EXPECT_EQ(answers->accessibilityChecks, checks);
}

TEST_F(CompanionManagerTest, SigningOutAndInTwiceLeavesOnePollOneScreenObserverAndNoRepeatedEvents)
{
    grantEverything();
    AppSettings::setValue(Settings::hasCompletedOnboarding.key, true);
    companion->start();
    // The grants of the first start are kept as the yardstick: a restart reads the same
    // permissions again but must not report them as new.
    const QStringList firstGrants = grants(*record);
    const int startLines = record->console.filter(QStringLiteral("Kolvi start")).size();
    for (int round = 0; round < 2; ++round) {
        companion->stop();
        companion->start();
    }
    EXPECT_EQ(grants(*record), firstGrants);
    EXPECT_EQ(record->integrationRefreshes, 3) << "once per start";
    EXPECT_EQ(record->console.filter(QStringLiteral("Kolvi start")).size(), startLines + 2);

    // One period should add exactly one check. Polls left over from the two earlier starts would
    // each add their own and give three.
    const int checks = answers->accessibilityChecks;
    clock.advance(1500ms);
    EXPECT_EQ(answers->accessibilityChecks, checks + 1);
    EXPECT_EQ(record->relaunches, 0);

    ASSERT_TRUE(companion->isOverlayVisible());
    QSignalSpy overlayRebuilds(&companion->overlayWindowManager(), &OverlayWindowManager::overlayChanged);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The signal is sent by hand with the geometry unchanged, since a test cannot resize the real
    // screen; the observer reacts to the signal itself.
    emit screen->geometryChanged(screen->geometry());
    // A rebuild takes the old windows down and puts the new ones up: two changes, not four.
    EXPECT_EQ(overlayRebuilds.count(), 2) << "one observer, one rebuild";
}

TEST_F(CompanionManagerTest, StartBringsThePointerBackOnlyForAnOnboardedUserWithEveryPermissionAndTheCursorOn)
{
    struct Case {
        bool onboarded;
        bool accessibility;
        bool cursorEnabled;
        bool shown;
    };
    // The first case meets all the conditions and each of the others breaks one. The third, for
    // instance, is onboarded with the cursor on but lacks accessibility, so no overlay may appear.
    for (const Case& c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                          Case{true, true, false, false}}) {
        AppSettings::setValue(Settings::hasCompletedOnboarding.key, c.onboarded);
        AppSettings::setValue(Settings::screenContentPermission.key, true);
        AppSettings::setValue(Settings::kolviCursorEnabled.key, c.cursorEnabled);
        answers->accessibility = c.accessibility;
        makeCompanion();
        companion->start();
        const OverlayWindowManager& overlay = companion->overlayWindowManager();
        EXPECT_EQ(companion->isOverlayVisible(), c.shown);
        // A visible pointer has one overlay for each screen, a hidden one has none, so the
        // expected number follows whatever screens the test runs on.
        EXPECT_EQ(overlay.overlayScreens().size(), c.shown ? QGuiApplication::screens().size() : 0);
        EXPECT_EQ(overlay.hasShownOverlayBefore, c.shown) << "no welcome for a pointer brought back";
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
    // Shortcut dictation begins with a pause measured on the fake clock. Advancing past it
    // releases the engine, and settle then lets the waiting coroutines reach the recording state.
    clock.advance(PoclaDictationManager::initialPermissionPause);
    settle();
    ASSERT_TRUE(engine.isRecordingFromKeyboardShortcut());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::listening);
    // The overlay sees the same state through its own narrow view of the companion.
    EXPECT_EQ(companion->overlayState().voiceState(), CompanionVoiceState::listening);

    // Ending the recording is not the end of the dictation: the state stays at processing until
    // the provider delivers its final text below, and only then returns to idle.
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
    // The engine still works after the companion has stopped. This new dictation shows that its
    // changes no longer reach the companion, whose state stays idle.
    detach(engine.startShortcutDictation({}, {}));
    clock.advance(PoclaDictationManager::initialPermissionPause);
    settle();
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
}

TEST_F(CompanionManagerTest, WithTheCursorOffTheOverlayGoesAfterDictationEndsAndThePointerIsBack)
{
    grantEverything();
    AppSettings::setValue(Settings::hasCompletedOnboarding.key, true);
    AppSettings::setValue(Settings::kolviCursorEnabled.key, false);
    makeCompanion();
    companion->start();
    // With the cursor switched off, start leaves the overlay hidden, so the test shows it itself
    // and gives the pointer one target to stay on.
    companion->showOverlay();
    companion->startPointingTour({{QPointF(10, 10), QRectF(0, 0, 100, 100), std::nullopt}});

    PoclaDictationManager& engine = companion->poclaDictationManager();
    detach(engine.startShortcutDictation({}, {}));
    clock.advance(PoclaDictationManager::initialPermissionPause);
    settle();
    engine.cancelDictation(false);
    ASSERT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_TRUE(companion->isTransientOverlayHidePending());

    // Two seconds would be enough for the hide had nothing held it back; the pointer still on its
    // target is what keeps the overlay up.
    clock.advance(2000ms);
    EXPECT_TRUE(companion->isOverlayVisible()) << "the pointer still points";
    companion->clearDetectedElement();
    // The waiting hide needs up to 200 ms to notice that the pointer is free, and a full second
    // then runs from there: still visible after 999 ms, gone with the next one.
    clock.advance(200ms);
    clock.advance(999ms);
    EXPECT_TRUE(companion->isOverlayVisible());
    clock.advance(1ms);
    EXPECT_FALSE(companion->isOverlayVisible());
    EXPECT_FALSE(companion->overlayWindowManager().isShowingOverlay());
}

TEST_F(CompanionManagerTest, StopDeniesAWaitingConfirmationAndCancelsThePendingHide)
{
    grantEverything();
    AppSettings::setValue(Settings::kolviCursorEnabled.key, false);
    makeCompanion();
    companion->start();
    YorbAgentManager& agent = companion->yorbAgentManager();
    std::optional<bool> answer;
    // The lambda captures nothing on purpose. It is a temporary that dies at the end of this
    // statement while its coroutine is still suspended, so captures would dangle; parameters live
    // in the coroutine's own frame, and the objects they refer to outlast it.
    detach([](YorbAgentManager& agent, std::optional<bool>& answer) -> QCoro::Task<> {
        answer = co_await agent.awaitCommandConfirmation(QStringLiteral("Confirm command"), QStringLiteral("rm -rf ~"),
                                                         QStringLiteral("Deletes files."));
    }(agent, answer));
    companion->showOverlay();
    companion->scheduleTransientOverlayHide();
    ASSERT_TRUE(companion->isTransientOverlayHidePending());

    companion->stop();
    settle();
    // The optional tells a denial from silence: it would still be empty if the waiting coroutine
    // had never been resumed. Stop must answer false, never leave the command undecided.
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(agent.pendingConfirmationRequest());
    EXPECT_FALSE(companion->isTransientOverlayHidePending());
    QSignalSpy changes(companion.get(), &CompanionManager::changed);
    clock.advance(5000ms);
    EXPECT_EQ(changes.count(), 0) << "nothing changes after sign-out";
}

TEST_F(CompanionManagerTest, StopSilencesTheSpeechTheGuidedStepAndTheMarks)
{
    answers->accessibility = true;
    auto speech = std::make_unique<test::FakeSpeech>(clock);
    // The pointer is taken before the object moves into the dependencies, so the test can still
    // steer the fake once the companion owns it.
    test::FakeSpeech* answer = speech.get();
    test::FakeSystemVoice* systemVoice = nullptr;
    makeCompanion([&](CompanionManager::Dependencies& dependencies) {
        dependencies.speechPlayback = std::move(speech);
        // The cast holds because the fixture's parts supply a FakeSystemVoice here; putting
        // another voice in its place would break it.
        systemVoice = static_cast<test::FakeSystemVoice*>(dependencies.systemVoice.get());
    });
    companion->start();
    settle();
    // An answer that plays for a long while, an apology in the system voice, a guided step waiting
    // for the user and marks on the screen.
    answer->stuck = true;
    detach([](SpeechPlayback& speech) -> QCoro::Task<> {
        co_await speech.speak(QStringLiteral("Here it is."), {});
    }(*answer));
    ASSERT_TRUE(answer->isPlaying());
    companion->speakWithSystemVoice(QStringLiteral("Sorry, something went wrong."));
    companion->showOverlay();
    detach([](YorbAgentManager& agent) -> QCoro::Task<> {
        co_await agent.awaitUserStep(QJsonObject(), 100, 100, QStringLiteral("Click Save"), std::nullopt, std::nullopt,
                                     UserStepWaitMode::click);
    }(companion->yorbAgentManager()));
    settle();
    // These checks confirm that there is something to stop. Without them the expectations after
    // stop would also pass if nothing had been playing or waiting.
    ASSERT_EQ(companion->voiceState(), CompanionVoiceState::awaitingUserStep);
    companion->setScreenAnnotations({ScreenAnnotation{
        QUuid::createUuid(), ScreenAnnotation::Box{QRectF(10, 10, 50, 50)}, std::nullopt, QRectF(0, 0, 800, 600), 0}});

    companion->stop();
    settle();
    EXPECT_FALSE(answer->isPlaying());
    EXPECT_EQ(systemVoice->stops, 1);
    EXPECT_FALSE(companion->isVoiceStateWatchdogArmed());
    EXPECT_TRUE(companion->screenAnnotations().isEmpty());
    QSignalSpy changes(companion.get(), &CompanionManager::changed);
    // Two minutes of fake time give any timer left behind the chance to fire and show itself as a
    // change.
    clock.advance(120s);
    EXPECT_EQ(changes.count(), 0) << "no watchdog and no mark-clearing after sign-out";
}

TEST_F(CompanionManagerTest, ChangesOfTheAgentManagerAreTheCompanionsOwn)
{
    companion->start();
    QSignalSpy changes(companion.get(), &CompanionManager::changed);
    companion->yorbAgentManager().setMissionText(QStringLiteral("Tidy the desktop"));
    EXPECT_EQ(changes.count(), 1);
    companion->stop();
    companion->start();
    // Stopping and starting may send changes of their own. Clearing the spy leaves just the one
    // forwarded from the agent manager, where a doubled subscription would count 2.
    changes.clear();
    companion->yorbAgentManager().setMissionText(QStringLiteral("Tidy the kitchen"));
    EXPECT_EQ(changes.count(), 1) << "the next start replaces the subscription, it does not add one";
}

TEST_F(CompanionManagerTest, TheScreenContentTestGrantsTheLastPermission)
{
    answers->accessibility = true;
    AppSettings::setValue(Settings::hasCompletedOnboarding.key, true);
    companion->start();
    ASSERT_FALSE(companion->allPermissionsGranted());

    // The capture has three outcomes, tried in turn: a success without a size, a failure, and a
    // success with one. The requesting flag is raised by the caller each time, and the request
    // must lower it whichever way it ends.
    record->still = Result<std::optional<QSize>>::success(std::nullopt);
    companion->setRequestingScreenContent(true);
    detach(companion->requestScreenContentPermission());
    settle();
    EXPECT_FALSE(companion->isRequestingScreenContent());
    EXPECT_FALSE(companion->hasScreenContentPermission()) << "no display: nothing stored";

    record->still = Result<std::optional<QSize>>::failure(
        Error::plain(QStringLiteral("X11ScreenGrab"), 1, QStringLiteral("grab refused")));
    companion->setRequestingScreenContent(true);
    detach(companion->requestScreenContentPermission());
    settle();
    EXPECT_FALSE(companion->isRequestingScreenContent());
    EXPECT_TRUE(
        record->console.contains(QStringLiteral("⚠️ Screen content permission request failed: grab refused")));

    record->still = Result<std::optional<QSize>>::success(QSize(320, 240));
    companion->setRequestingScreenContent(true);
    detach(companion->requestScreenContentPermission());
    settle();
    EXPECT_TRUE(record->console.contains(
        QStringLiteral("🔑 Screen content capture result — width: 320, height: 240, didCapture: true")));
    EXPECT_TRUE(companion->hasScreenContentPermission());
    EXPECT_TRUE(AppSettings::boolValue(Settings::screenContentPermission.key));
    EXPECT_TRUE(record->events.contains(QStringLiteral("permission_granted permission=screen_content")));
    EXPECT_TRUE(companion->isOverlayVisible()) << "onboarded with every permission: the pointer comes";

    // Only the stored value is turned off; the companion keeps the grant it already holds in
    // memory, even through a new read.
    AppSettings::setValue(Settings::screenContentPermission.key, false);
    companion->refreshPermissions();
    EXPECT_TRUE(companion->hasScreenContentPermission()) << "never taken back while running";
}

TEST_F(CompanionManagerTest, ASlowDesktopNeverHoldsUpThePollOrStacksReads)
{
    answers->answerTime = 10000ms;
    answers->accessibility = true;
    companion->start();
    EXPECT_TRUE(companion->isRunning()) << "start returns before the desktop answers";
    EXPECT_FALSE(companion->hasAccessibilityPermission());
    bool refreshed = false;
    // This coroutine may capture by reference, unlike a temporary lambda, because the named lambda
    // and the task below both live until the end of the test.
    auto refresh = [&]() -> QCoro::Task<> {
        co_await companion->refreshPermissions();
        refreshed = true;
    };
    QCoro::Task<> waiting = refresh();

    clock.advance(9999ms); // six poll ticks while the read is out
    // Neither the six ticks nor the explicit refresh started a second read; they join the one
    // already out. The answer is due at 10000 ms, one millisecond from here.
    EXPECT_EQ(answers->accessibilityChecks, 1);
    EXPECT_FALSE(refreshed);
    EXPECT_FALSE(monitoring());

    clock.advance(1ms);
    settle();
    EXPECT_TRUE(refreshed) << "a refresh asked for meanwhile ends with the read under way";
    EXPECT_TRUE(companion->hasAccessibilityPermission());
    EXPECT_TRUE(monitoring());
    EXPECT_TRUE(companion->isPollingPermissions());
}

TEST_F(CompanionManagerTest, AnAnswerArrivingAfterStopStartsNoListening)
{
    answers->answerTime = 1000ms;
    answers->accessibility = true;
    companion->start();
    companion->stop();
    // The answer to the first read arrives when the companion has already stopped. It must not
    // start the key source or the poll.
    clock.advance(1000ms);
    EXPECT_FALSE(monitoring());
    EXPECT_FALSE(companion->isPollingPermissions());
    // The start line is logged after the first read, so its absence shows that the rest of the
    // start was abandoned.
    EXPECT_TRUE(record->console.filter(QStringLiteral("Kolvi start")).isEmpty());
}

TEST_F(CompanionManagerTest, StopIsHarmlessWhenNeverStarted)
{
    companion->stop();
    EXPECT_FALSE(companion->isRunning());
    EXPECT_EQ(answers->accessibilityChecks, 0);
    // A stop without a start must not leave anything behind that blocks a later start.
    companion->start();
    EXPECT_TRUE(companion->isRunning());
}

} // namespace

TEST_F(CompanionManagerTest, StopCancelsTheWatchdog)
{
    companion->start();
    companion->handleTranscript(QStringLiteral("what is on my screen"), std::nullopt, false, false);
    ASSERT_TRUE(companion->isVoiceStateWatchdogArmed()) << "a turn that starts arms it";
    companion->core().voice.setState(CompanionVoiceState::processing);
    companion->stop();
    // The flag shows that the watchdog was disarmed at once; the ninety seconds that follow check
    // that it stays silent as well.
    EXPECT_FALSE(companion->isVoiceStateWatchdogArmed());
    clock.advance(std::chrono::seconds(90));
    EXPECT_TRUE(record->console.filter(QStringLiteral("watchdog fired")).isEmpty());
}

namespace {

TEST_F(CompanionManagerTest, StoppingForgetsTheImprovedTextSoTheNextAccountNeverSeesIt)
{
    companion->start();
    companion->setCurrentImprovedText(QStringLiteral("The first account's letter."));
    companion->setLastImprovedText(QStringLiteral("The first account's letter."));
    // The spy is made after the texts are set, so its single count belongs to stop alone.
    QSignalSpy changes(companion.get(), &CompanionManager::currentImprovedTextChanged);
    companion->stop();
    EXPECT_EQ(companion->currentImprovedText(), std::nullopt);
    EXPECT_EQ(companion->lastImprovedText(), std::nullopt);
    EXPECT_EQ(changes.size(), 1) << "the panel hears of it and drops the card";
}

} // namespace
