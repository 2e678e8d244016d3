/*
 * Runs the spoken walkthroughs of a fully composed companion and checks what the user would see
 * and hear at each step. A fake clock drives them: a line is spoken, its estimated time passes,
 * and the next highlight and line follow. The fixture keeps the hint and showcase controllers, so
 * tests read the highlights from them directly, while panel requests, settings and events are read
 * from the shared record. Each walkthrough must be started before the clock moves, and its lines
 * waited out in the order they are spoken.
 */
#include "companion/turn/SpokenWalkthroughs.h"
#include "FakeCompanionParts.h"
#include "FakeSpeechParts.h"
#include "app/CompanionComposition.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "companion/CompanionManager.h"
#include "core/AuthManager.h"
#include "core/Settings.h"
#include "overlay/headsup/CapabilityShowcaseItem.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"
#include "overlay/headsup/YorbKeyboardHintController.h"
#include "overlay/windows/OverlayWindowManager.h"
#include "platform/AppSettings.h"
#include "speech/dictation/DictationEngineFakes.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The companion with a speech client that cannot reach any service, so every line falls back to
// the system voice and its estimated time, all on the fake clock.
class SpokenWalkthroughsTest : public ::testing::Test {
protected:
    SpokenWalkthroughsTest()
    {
        auto engine = std::make_unique<PoclaDictationManager>(PoclaDictationManager::Dependencies{
            std::make_unique<test::FakeProvider>(), std::make_unique<test::FakeCapture>(),
            std::make_unique<test::FakePermissions>(), &clock});
        CompanionManager::Dependencies dependencies = test::fakeCompanionParts(answers, clock, nullptr, record);
        dependencies.dictationManager = std::move(engine);
        dependencies.turn.keyboardHint = &hint;
        dependencies.turn.capabilitiesShowcase = &showcase;
        auto voice = std::make_unique<test::FakeSystemVoice>();
        // Taken before the move below, as the companion owns the voice from then on; the pointer
        // is good only while the companion lives.
        systemVoice = voice.get();
        dependencies.systemVoice = std::move(voice);
        companion = CompanionComposition::build(auth, std::move(dependencies));
        QObject::connect(companion.get(), &CompanionManager::voiceStateChanged, &notificationsContext,
                         [this](CompanionVoiceState state) { voiceStates.append(state); });
    }

    // Moves the clock to just before and then onto the end of the line's estimated time.
    void speakOut(const QString& line)
    {
        // Only moves the clock and checks nothing, so callers must pass the line now being spoken:
        // another line's estimate would leave the next expectations looking at the wrong step. A
        // line of 2307 ms is waited out as 2306 ms and then 1 ms.
        clock.advance(SpokenWalkthroughs::systemVoiceEstimate(line) - 1ms);
        clock.advance(1ms);
    }

    // Tells whether the window is on screen, which is not the same as isPresented(): after the
    // card fades the window stays visible for orderOutDelay. A hint with no panel counts as not
    // up.
    bool hintIsUp() const { return hint.panel() && hint.panel()->isVisible(); }

    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    // A user signed in, whose access token the turns send.
    test::FakeBackendAuthClient client{QStringLiteral("user@example.com")};
    AuthManager auth{client, std::nullopt, clock};
    std::shared_ptr<test::PermissionAnswers> answers = std::make_shared<test::PermissionAnswers>();
    std::shared_ptr<test::CompanionRecord> record = std::make_shared<test::CompanionRecord>();
    YorbKeyboardHintController hint{clock};
    YorbCapabilitiesShowcaseController showcase;
    test::FakeSystemVoice* systemVoice = nullptr;
    // Declared after the clock, the account and both controllers it was given, so that it is
    // destroyed before them.
    std::unique_ptr<CompanionManager> companion;
    // Context of the fixture's connections. Being declared after the companion, it is destroyed
    // first and cuts them, so a state change during the companion's teardown cannot append to a
    // list that is gone.
    QObject notificationsContext;
    QList<CompanionVoiceState> voiceStates;
};

// The estimate is the word count divided by 2.6, cut to whole milliseconds and raised to 1500 if
// smaller. Six words give 2307.69, so 2307 and not 2308; three words give 1153, so 1500, as does
// an empty line.
TEST(SpokenWalkthroughEstimate, TheSystemVoiceIsGivenTwoPointSixWordsASecondAndAtLeastOneAndAHalfSeconds)
{
    const struct {
        QString line;
        std::chrono::milliseconds wait;
    } cases[] = {
        {QStringLiteral("Here are the keys I use."), 2307ms},
        {QStringLiteral("Here's what I can do."), 1923ms},
        {QStringLiteral("That's really all"), 1500ms},
        {QString(), 1500ms},
        // Words are pieces between single spaces: runs of spaces add no words.
        {QStringLiteral("  one   two three  four "), 1538ms},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SpokenWalkthroughs::systemVoiceEstimate(entry.line), entry.wait) << entry.line.toStdString();
}

TEST_F(SpokenWalkthroughsTest, TheKeyWalkthroughLightsEachChordForItsLineThenHidesTheHintAndEndsIdle)
{
    companion->startKeyboardShortcutWalkthrough();
    EXPECT_EQ(record->panel.requests, QStringList{QStringLiteral("dismiss")}) << "the panel must not cover the keys";
    EXPECT_TRUE(companion->isTurnRunning());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::responding);
    // The hint is up from the start, with nothing lit or captioned until the opening line has had
    // its time.
    ASSERT_TRUE(hintIsUp());
    EXPECT_TRUE(hint.state().highlightedKeyIDs().isEmpty());
    EXPECT_EQ(hint.state().caption(), QString());

    // The opening line, then one chord per line; the typing chord is never lit or spoken.
    speakOut(SpokenWalkthroughs::keysOpeningLine);
    const QList<KeyboardShortcutHint>& hints = keyboardShortcutHints();
    // Asserted, not just expected, because the loop and the checks after it index into the list.
    // The loop stops at three to leave out the fourth hint.
    ASSERT_EQ(hints.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hint.state().highlightedKeyIDs(), hints[i].keyIDs) << i;
        EXPECT_EQ(hint.state().caption(), hints[i].caption) << i;
        EXPECT_TRUE(hint.state().isPresented());
        // The highlight is checked before the line is waited out, since the end of this line is
        // what lights the next chord.
        speakOut(*hints[i].spokenLine);
    }
    // The closing line: the keys go dark, the last caption stays.
    EXPECT_TRUE(hint.state().highlightedKeyIDs().isEmpty());
    EXPECT_EQ(hint.state().caption(), hints[2].caption);
    speakOut(SpokenWalkthroughs::keysClosingLine);
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::responding);
    EXPECT_TRUE(hint.state().isPresented());

    // Two seconds later the card fades, the state goes idle once, and the panel goes 0.3 s after.
    clock.advance(SpokenWalkthroughs::closingPause - 1ms);
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::responding);
    clock.advance(1ms);
    EXPECT_FALSE(hint.state().isPresented());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    // The exact list shows that the state changed just twice: going idle and back between lines
    // would add entries.
    EXPECT_EQ(voiceStates, (QList<CompanionVoiceState>{CompanionVoiceState::responding, CompanionVoiceState::idle}));
    EXPECT_FALSE(companion->isTurnRunning());
    EXPECT_TRUE(hintIsUp());
    clock.advance(YorbKeyboardHintController::orderOutDelay);
    EXPECT_FALSE(hintIsUp());
    EXPECT_EQ(systemVoice->spoken,
              (QStringList{SpokenWalkthroughs::keysOpeningLine, *hints[0].spokenLine, *hints[1].spokenLine,
                           *hints[2].spokenLine, SpokenWalkthroughs::keysClosingLine}));
}

TEST_F(SpokenWalkthroughsTest, CancellingTheKeyWalkthroughHidesTheHintAndLeavesTheVoiceStateToWhatCancelledIt)
{
    companion->startKeyboardShortcutWalkthrough();
    speakOut(SpokenWalkthroughs::keysOpeningLine);
    // Every line lasts at least 1.5 s, so one second in the first chord's line is still being
    // spoken and the stop lands in the middle of it.
    clock.advance(1s);
    ASSERT_EQ(hint.state().highlightedKeyIDs(), keyboardShortcutHints()[0].keyIDs);

    // What interrupts a turn interrupts the walkthrough: here the companion is stopped while the
    // voice has moved on to listening.
    companion->core().voice.setState(CompanionVoiceState::listening);
    companion->stop();
    EXPECT_FALSE(hint.state().isPresented());
    EXPECT_EQ(hint.state().highlightedKeyIDs(), keyboardShortcutHints()[0].keyIDs) << "no further chord lights";
    // A sign-out brings the voice to rest; the ended walkthrough moves it no more.
    QSignalSpy voiceChanges(companion.get(), &CompanionManager::voiceStateChanged);
    // Long enough for the hide delay to pass and for any step still waiting on the clock to show
    // itself. The spy is attached after the stop, so it does not count the change from listening
    // to idle.
    clock.advance(30s);
    EXPECT_FALSE(hintIsUp());
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    EXPECT_EQ(voiceChanges.count(), 0);
}

TEST_F(SpokenWalkthroughsTest, TheCapabilitiesIntroductionPresentsTheCardsInOrderOnTheOpenedPanel)
{
    // Gathers each change in order, which the checks between lines could miss if a highlight came
    // and went within one wait.
    QList<std::optional<int>> highlights;
    QObject::connect(&showcase.state(), &YorbCapabilitiesShowcaseState::highlightedIndexChanged, &notificationsContext,
                     [&] { highlights.append(showcase.state().highlightedIndex()); });
    companion->startCapabilitiesIntro();
    EXPECT_EQ(record->panel.requests, (QStringList{QStringLiteral("show"), QStringLiteral("capabilities")}));
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::responding);
    EXPECT_EQ(showcase.state().highlightedIndex(), std::nullopt);

    speakOut(SpokenWalkthroughs::capabilitiesOpeningLine);
    const QList<CapabilityShowcaseItem>& items = capabilityShowcaseItems();
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(showcase.state().highlightedIndex(), i);
        speakOut(items[i].spokenLine);
    }
    EXPECT_EQ(showcase.state().highlightedIndex(), std::nullopt);
    speakOut(SpokenWalkthroughs::capabilitiesClosingLine);
    clock.advance(SpokenWalkthroughs::closingPause);
    EXPECT_EQ(companion->voiceState(), CompanionVoiceState::idle);
    // Eight cards are lit once each and the highlight is cleared once, after the last. There is no
    // leading nullopt because the highlight was already empty at the start.
    EXPECT_EQ(highlights, (QList<std::optional<int>>{0, 1, 2, 3, 4, 5, 6, 7, std::nullopt}));
    EXPECT_FALSE(hintIsUp()) << "the capabilities are shown on the panel, not the key hint";
}

TEST_F(SpokenWalkthroughsTest, StartingTheIntroductionAgainEndsTheFirstWithoutClearingItsHighlight)
{
    companion->startCapabilitiesIntro();
    speakOut(SpokenWalkthroughs::capabilitiesOpeningLine);
    // The opening line's end lights card 0 and this line's end lights card 1, so the restart below
    // comes while card 1 is being presented.
    speakOut(capabilityShowcaseItems()[0].spokenLine);
    ASSERT_EQ(showcase.state().highlightedIndex(), 1);

    companion->startCapabilitiesIntro();
    EXPECT_EQ(showcase.state().highlightedIndex(), 1);
    speakOut(SpokenWalkthroughs::capabilitiesOpeningLine);
    EXPECT_EQ(showcase.state().highlightedIndex(), 0) << "the second run starts from the first card";
    // These waits would also move on a first run that was still alive, and it could then push the
    // highlight past card 1.
    speakOut(capabilityShowcaseItems()[0].spokenLine);
    EXPECT_EQ(showcase.state().highlightedIndex(), 1) << "only one run moves the highlight";
}

TEST_F(SpokenWalkthroughsTest, StartingOnboardingClosesThePanelRecordsItAndBringsUpThePointer)
{
    // The clock is not moved in this test: everything checked below has happened by the time the
    // call returns.
    companion->triggerOnboarding();
    EXPECT_EQ(record->panel.requests, QStringList{QStringLiteral("dismiss")});
    EXPECT_TRUE(record->settings->value(Settings::hasCompletedOnboarding));
    EXPECT_EQ(record->events, QStringList{QStringLiteral("onboarding_started")});
    EXPECT_TRUE(companion->isOverlayVisible());
    // One overlay window for each screen, however many the test platform has.
    EXPECT_EQ(companion->overlayWindowManager().overlayWindows().size(), QGuiApplication::screens().size());
    EXPECT_TRUE(companion->overlayWindowManager().hasShownOverlayBefore) << "no first-appearance welcome";
}

} // namespace
