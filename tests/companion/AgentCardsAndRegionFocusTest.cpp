/*
 * Runs a whole companion on fake parts and checks two things built on it: the stack of agent
 * result cards and the questions asked about a screen region. Reopened tasks and new results
 * become cards, which are found by task ID and placed by their index in the stack. Follow-ups,
 * regions and held keys share one dictation engine, whose words come only when a test hands them
 * to the fake provider. Time moves only through the fake clock for the cards' moves, while
 * settle() runs the queued events between steps.
 */
#include "FakeCompanionParts.h"
#include "FakeRequestParts.h"
#include "agent/AgentAccentColor.h"
#include "agent/AgentResultCardView.h"
#include "agent/AgentResultExpandedCard.h"
#include "agent/PaintedButton.h"
#include "agent/SavedAgentTask.h"
#include "app/CompanionComposition.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "companion/CompanionManager.h"
#include "companion/turn/AgentCardStack.h"
#include "core/AuthManager.h"
#include "platform/x11/KeyModifierFlags.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"
#include "ui/OwnWindow.h"
#include "ui/YorbActionToastPresenter.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Handling one event may queue another, so a single pass might not be enough. The fake clock isn't
// advanced here, so a card's move needs settledGeometry() instead.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The number is also the minute, so task 3 is dated 08:03 and a higher number is a newer task; it
// must stay below 60 for the time to be valid. Each call makes a new ID, even for the same number.
SavedAgentTask savedTask(int number)
{
    const QDateTime at(QDate(2026, 12, 14), QTime(8, number));
    return SavedAgentTask{QUuid::createUuid(),
                          QStringLiteral("Task %1").arg(number),
                          QStringLiteral("What task %1 did.").arg(number),
                          at,
                          at,
                          {}};
}

// The companion, started, with the dictation engine real over a fake speech provider, the cards on
// a 1920 by 1080 screen with a 30-point bar at the top, and the pointer far from every card.
class AgentCardsAndRegionFocusTest : public ::testing::Test {
protected:
    AgentCardsAndRegionFocusTest()
    {
        auto provider = std::make_unique<test::FakeProvider>();
        // Taken before the engine gets the provider, as the unique_ptr is empty after the move.
        // The engine owns the object, so this pointer is good only while the companion lives.
        this->provider = provider.get();
        auto engine = std::make_unique<PoclaDictationManager>(
            PoclaDictationManager::Dependencies{std::move(provider), std::make_unique<test::FakeCapture>(),
                                                std::make_unique<test::FakePermissions>(), &clock});
        answers->accessibility = true;
        // The address of keySource is passed so that the test can reach the key source after the
        // companion has taken its parts.
        CompanionManager::Dependencies dependencies = test::fakeCompanionParts(answers, clock, &keySource, record);
        dependencies.dictationManager = std::move(engine);
        dependencies.pressContext = std::make_unique<test::FakePressContext>(desktop);
        // Each sound is written down with its lead time, as in "press 200ms", so tests can check
        // order and timing as plain strings.
        dependencies.turn.playChordSound = [this](KeyChordHandler::Sound sound, std::chrono::milliseconds lead) {
            sounds << QStringLiteral("%1 %2ms")
                          .arg(sound == KeyChordHandler::Sound::press ? QStringLiteral("press")
                                                                      : QStringLiteral("release"))
                          .arg(lead.count());
        };
        dependencies.turn.agentCardDesktop.pointerLocation = [] { return QPointF(100, 100); };
        dependencies.turn.agentCardDesktop.screens = [] {
            // The second rectangle is what the bar leaves free. It starts at 0 and is 1050 high
            // although the bar is at the top, so y counts upwards from the bottom here, unlike in
            // Qt's coordinates.
            const AgentResultPanelController::ScreenArea screen{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1050)};
            return AgentResultPanelController::Screens{{screen}, screen};
        };
        dependencies.turn.agentCardDesktop.coordinates = [] { return GlobalCoordinates(QRectF(0, 0, 1920, 1080)); };
        dependencies.turn.toasts = &toasts;
        companion = CompanionComposition::build(auth, std::move(dependencies));
        companion->start();
        // Lets what the start queued finish, so that a test's first step doesn't mix with it.
        settle();
    }

    AgentCardStack& cards() { return companion->agentCards(); }
    // Only for a task whose card is open: a closed or unknown one has no controller, and this
    // would dereference null. Tests that expect a closed card ask controller() themselves.
    AgentResultPanelController& card(const QUuid& taskID) { return *cards().controller(taskID); }
    AgentResultExpandedCard& face(const QUuid& taskID) { return *card(taskID).view()->expandedCard(); }
    // The card's window in Qt's coordinates, once its move is over.
    QRect settledGeometry(const QUuid& taskID)
    {
        // The move runs on the fake clock, so 400 ms pass at once, without waiting.
        clock.advance(400ms);
        return card(taskID).panel()->geometry();
    }
    // The request reached a turn, which chose its mode.
    bool startedATurn() const
    {
        // Recognised by the text of a console line, so changing that line's wording in the
        // companion changes this answer.
        return !record->console.filter(QStringLiteral("⌨️ Dictation: isDictationMode=false")).isEmpty();
    }
    PoclaDictationManager& dictation() { return companion->poclaDictationManager(); }
    // Ends an utterance as the speech provider would; an empty text stands for a recording in
    // which nothing was said.
    void finalText(const QString& text)
    {
        provider->final(text);
        settle();
    }
    // Reopens from the oldest to the newest, so the first ID returned is Task 1 and the last is
    // the card on top.
    QList<QUuid> reopen(int count)
    {
        QList<QUuid> ids;
        for (int number = 1; number <= count; ++number) {
            const SavedAgentTask task = savedTask(number);
            ids << task.id;
            companion->reopenSavedAgentTask(task);
        }
        return ids;
    }

    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    // A user signed in, whose access token the turns send.
    test::FakeBackendAuthClient client{QStringLiteral("user@example.com")};
    AuthManager auth{client, std::nullopt, clock};
    std::shared_ptr<test::PermissionAnswers> answers = std::make_shared<test::PermissionAnswers>();
    std::shared_ptr<test::CompanionRecord> record = std::make_shared<test::CompanionRecord>();
    std::shared_ptr<test::PressDesktop> desktop = std::make_shared<test::PressDesktop>();
    YorbActionToastPresenter toasts{clock, [] {}};
    QStringList sounds;
    test::FakeKeySource* keySource = nullptr;
    test::FakeProvider* provider = nullptr;
    // Declared last so that it is destroyed first: it holds references to the manager, the clock
    // and the toasts above, and its sound callback writes to the list.
    std::unique_ptr<CompanionManager> companion;
};

} // namespace

TEST_F(AgentCardsAndRegionFocusTest, ReopeningFiveTasksKeepsTheNewestFourStackedNewestOnTop)
{
    const QList<QUuid> ids = reopen(5);

    // Five tasks go in and four places exist, so Task 1 falls out and Task 5 leads.
    EXPECT_EQ(cards().agentCardOrder(), QList<QUuid>({ids[4], ids[3], ids[2], ids[1]}));
    EXPECT_EQ(cards().controller(ids[0]), nullptr) << "the oldest card was closed";
    for (int index = 0; index < 4; ++index) {
        const QUuid& id = cards().agentCardOrder().at(index);
        EXPECT_EQ(card(id).stackIndex, index);
        // The tops are at 38, 102, 166 and 230 in Qt's coordinates. 38 is 8 below the 30-point
        // bar, and 1568 + 340 leaves 12 to the right edge. A step of 64 is less than the height of
        // 232, so the cards overlap.
        EXPECT_EQ(settledGeometry(id), QRect(1568, 38 + 64 * index, 340, 232)) << "place " << index;
    }
    EXPECT_EQ(face(ids[4]).titleText(), QStringLiteral("Task 5"));
    EXPECT_EQ(card(ids[4]).model().accentColor(), agentAccentColor(ids[4]));
    EXPECT_EQ(record->panel.requests.count(QStringLiteral("dismiss")), 5) << "every reopen closes the panel";
}

TEST_F(AgentCardsAndRegionFocusTest, ANewResultForAnOpenCardRefreshesItWhereItIs)
{
    const QList<QUuid> ids = reopen(2);
    const AgentResultPanelController* before = cards().controller(ids[0]);
    // The result has a new ID of its own but names the first task, and the task is what finds the
    // card.
    companion->presentAgentCard(
        AgentTaskResult{QUuid::createUuid(), ids[0], QStringLiteral("Task 1, continued"), QStringLiteral("Did more.")});

    // The same controller, not a new one for the same task, so the card keeps its place at index
    // 1.
    EXPECT_EQ(cards().controller(ids[0]), before);
    EXPECT_EQ(cards().agentCardOrder(), QList<QUuid>({ids[1], ids[0]})) << "not moved to the top";
    EXPECT_EQ(face(ids[0]).titleText(), QStringLiteral("Task 1, continued"));
    EXPECT_EQ(settledGeometry(ids[0]), QRect(1568, 38 + 64, 340, 232));
}

TEST_F(AgentCardsAndRegionFocusTest, ClosingTheMiddleOfThreeCardsClosesTheGap)
{
    const QList<QUuid> ids = reopen(3);
    QTest::mouseClick(face(ids[1]).closeButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(cards().agentCardOrder(), QList<QUuid>({ids[2], ids[0]}));
    EXPECT_EQ(cards().controller(ids[1]), nullptr);
    EXPECT_EQ(card(ids[0]).stackIndex, 1);
    // Task 1 moves up from index 2 to 1, its top from 166 to 102.
    EXPECT_EQ(settledGeometry(ids[0]), QRect(1568, 38 + 64, 340, 232));

    companion->removeAgentCard(ids[1]);
    EXPECT_EQ(cards().agentCardOrder().size(), 2) << "closing a card twice changes nothing";
}

TEST_F(AgentCardsAndRegionFocusTest, AFollowUpRecordsFromTheCardAndSendsTheWordsOnTheSecondPress)
{
    const QUuid id = reopen(1).first();
    // The first press starts a recording that counts as one from the microphone button, not from
    // the keyboard shortcut.
    QTest::mouseClick(face(id).followUpButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(card(id).model().isFollowUpListening());
    EXPECT_EQ(face(id).followUpText(), QStringLiteral("Listening\u2026 tap to send"));
    EXPECT_TRUE(dictation().isRecordingFromMicrophoneButton());

    QTest::mouseClick(face(id).followUpButton(), Qt::LeftButton);
    // Checked before any words arrive: the release sound belongs to the second press, not to the
    // transcript.
    EXPECT_EQ(sounds, QStringList({"press 200ms", "release 100ms"}));
    finalText(QStringLiteral("now tidy the desktop too"));

    EXPECT_FALSE(card(id).model().isFollowUpListening());
    EXPECT_FALSE(dictation().isDictationBusy());
}

TEST_F(AgentCardsAndRegionFocusTest, AFollowUpWhileTheCompanionThinksIsIgnored)
{
    const QUuid id = reopen(1).first();
    // Sets the state directly, so the companion counts as thinking without a turn having to run.
    // The empty list of sounds then shows that the press didn't even begin a recording.
    companion->core().voice.setState(CompanionVoiceState::processing);
    QTest::mouseClick(face(id).followUpButton(), Qt::LeftButton);
    settle();

    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_FALSE(card(id).model().isFollowUpListening());
    EXPECT_FALSE(dictation().isDictationBusy());
}

TEST_F(AgentCardsAndRegionFocusTest, ARegionWithoutWordsWaitsForTheNextRequest)
{
    const QByteArray crop("jpeg bytes");
    companion->beginRegionFocus();
    settle();
    // A region records as if the shortcut were held, and completing it is the release: the engine
    // then waits for the final words.
    EXPECT_TRUE(dictation().isRecordingFromKeyboardShortcut());
    companion->completeRegionFocus(crop);
    EXPECT_TRUE(dictation().isFinalizingTranscript());
    finalText(QString());

    // Without words there is nothing to ask, so the crop is kept, a toast tells the user, and no
    // turn starts.
    ASSERT_TRUE(toasts.state().current().has_value());
    EXPECT_EQ(toasts.state().current()->title, QStringLiteral("Region focused"));
    EXPECT_EQ(toasts.state().current()->iconSystemName, QStringLiteral("viewfinder"));
    EXPECT_EQ(companion->pendingFocusRegionImageData(), crop);
    EXPECT_FALSE(companion->isTurnRunning());
    EXPECT_EQ(sounds, QStringList({"press 200ms", "release 100ms"}));

    // A typed request uses up the waiting crop just as a spoken one would, so it can't go along
    // with a later question.
    companion->submitTypedRequest(QStringLiteral("what is this chart"));
    settle();
    EXPECT_EQ(companion->pendingFocusRegionImageData(), std::nullopt) << "the request took the crop";
}

TEST_F(AgentCardsAndRegionFocusTest, ARegionQuestionIsSentWithItsCropAtOnce)
{
    companion->beginRegionFocus();
    settle();
    companion->completeRegionFocus(QByteArray("crop"));
    finalText(QStringLiteral("  what does this error mean \n"));

    // The spaces and the line break around the words are trimmed before they are sent. With words
    // there is no toast, and the crop doesn't stay pending.
    EXPECT_EQ(companion->lastTranscript(), QStringLiteral("what does this error mean"));
    EXPECT_TRUE(startedATurn());
    EXPECT_EQ(companion->pendingFocusRegionImageData(), std::nullopt);
    EXPECT_FALSE(toasts.state().current().has_value());
}

TEST_F(AgentCardsAndRegionFocusTest, ACompletedRegionLeavesAHeldPushToTalkRecording)
{
    companion->beginRegionFocus();
    settle();
    // The user presses the push-to-talk keys while the region's recording is running, so from here
    // on the recording is theirs.
    keySource->flags(KeyModifierFlags::control | KeyModifierFlags::option);
    settle();
    ASSERT_TRUE(dictation().isRecordingFromKeyboardShortcut());

    companion->completeRegionFocus(QByteArray("crop"));
    // Without the held keys, completing the region would have put the engine into finalizing. Here
    // it must not cut the user off, and the crop waits for their words.
    EXPECT_TRUE(dictation().isRecordingFromKeyboardShortcut()) << "the user's recording goes on";
    EXPECT_EQ(companion->pendingFocusRegionImageData(), QByteArray("crop"));
}

TEST_F(AgentCardsAndRegionFocusTest, ARegionWhileTheEngineIsBusyRecordsNothingButKeepsTheCrop)
{
    keySource->flags(KeyModifierFlags::control | KeyModifierFlags::option);
    settle();
    // Drops the press sound of the user's own recording, so any sound after this would come from
    // the region.
    sounds.clear();
    companion->beginRegionFocus();
    EXPECT_TRUE(sounds.isEmpty());
    // The region never started a recording, so completing it has none to stop; it just leaves its
    // crop for the next request.
    companion->completeRegionFocus(QByteArray("crop"));
    EXPECT_TRUE(dictation().isRecordingFromKeyboardShortcut());
    EXPECT_EQ(companion->pendingFocusRegionImageData(), QByteArray("crop"));
}
