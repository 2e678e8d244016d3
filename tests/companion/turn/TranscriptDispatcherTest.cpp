/*
 * Checks how spoken and typed words are routed: to a waiting walkthrough step, the meeting flow, a
 * spoken presentation, a new turn, or nothing at all. A test sets up what the press would find,
 * sends words through handleTranscript or submitTypedRequest, lets the event loop run and compares
 * what the fakes recorded. The agent, turn and presentation fakes write into one list, calls, so
 * order can be checked across them. The press-time snapshot, the circled region and the meeting
 * offer can outlive a request, so several tests send requests in a row to see which one uses them
 * up.
 */
#include "companion/turn/TranscriptDispatcher.h"
#include "companion/FakeAgentSession.h"
#include "companion/FakeCompanionParts.h"
#include "companion/FakeRequestParts.h"
#include "companion/FakeSpeechParts.h"
#include "companion/FakeTurnControl.h"
#include "companion/turn/PreparedScreenCapture.h"
#include "companion/turn/SpokenPresentations.h"
#include "core/YorbDebugLog.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// Runs several rounds because handling one event can post another that a single round might miss.
// The count is fixed, so a chain of events that never ends cannot hang a test.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

const FocusedTextInputInfo textField{true, QStringLiteral("Message"), std::nullopt};

// The keys and capabilities voice commands, as the calls they make.
class RecordingPresentations : public SpokenPresentations {
public:
    // Keeps a reference to the fixture's list, so its entries fall in order among those of the
    // other fakes. The list must therefore outlive this object.
    explicit RecordingPresentations(QStringList& calls) : m_calls(calls) { }
    void startKeyboardShortcutWalkthrough() override { m_calls << QStringLiteral("keys walkthrough"); }
    void startCapabilitiesIntro() override { m_calls << QStringLiteral("capabilities intro"); }

private:
    QStringList& m_calls;
};

// The dispatcher with every collaborator recorded: calls lists what the companion was asked to do.
class TranscriptDispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is built in the constructor body because it is declared ahead of
    // collaborators such as turnContext, voice and agent, which exist only once the member
    // initialisers have run. The meeting flag goes in as a lambda, so a test can flip it after
    // construction and the dispatcher sees the new value.
    TranscriptDispatcherTest()
    {
        dispatcher = std::make_unique<TranscriptDispatcher>(TranscriptDispatcher::Collaborators{
            .snapshot = snapshot,
            .meetings = meetings,
            .analytics = analytics,
            .log = log,
            .textInputPanel = [this]() -> TypedRequestPanel& { return panel; },
            .agent = agent,
            .voice = voice.voice,
            .turn = turn,
            .presentations = presentations,
            .isTranscribingMeeting = [this] { return isTranscribingMeeting; },
            .context = turnContext,
            .isTypedReplyInTextEnabled = [] { return true; },
        });
    }

    // A push-to-talk press that found this context.
    void press(std::optional<QString> selection, std::optional<FocusedTextInputInfo> field = std::nullopt)
    {
        // Without a field the press finds a default FocusedTextInputInfo, which the dispatcher
        // treats as being outside a text input.
        desktop->focused = {field.value_or(FocusedTextInputInfo{}), std::move(selection)};
        snapshot.capturePress(PressTimeSnapshot::Chord::pushToTalk, std::nullopt);
        settle();
    }

    // Words sent without a press() before them find whatever the last request left of the
    // snapshot, and several tests rely on that.
    void say(const QString& text, bool isDictation = false, std::optional<QUuid> task = std::nullopt)
    {
        dispatcher->handleTranscript(text, task, isDictation, false);
        settle();
    }

    // Flushes first because the text is read back from the file on disk. A file that cannot be
    // opened gives an empty string, so a check for an expected line then fails instead of passing
    // unnoticed.
    QString logText()
    {
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::FakeClock clock;
    QTemporaryDir folder;
    YorbDebugLog log{folder.path(), clock};
    std::shared_ptr<test::PressDesktop> desktop = std::make_shared<test::PressDesktop>();
    test::FakePressContext context{desktop};
    PressTimeSnapshot snapshot{context, [](const QString&) {}};
    std::shared_ptr<test::MeetingRecord> meetingRecord = std::make_shared<test::MeetingRecord>();
    test::RecordingMeetingFlow meetings{meetingRecord};
    std::shared_ptr<test::CompanionRecord> record = std::make_shared<test::CompanionRecord>();
    test::RecordingAnalytics analytics{record};
    test::FakeTypedRequestPanel panel;
    std::unique_ptr<TranscriptDispatcher> dispatcher;

    bool isTranscribingMeeting = false;
    TurnContext turnContext;
    // This and regionCrop are references into turnContext, so setting them changes the very state
    // the dispatcher works on. They must stay declared after it.
    bool& meetingOffered = turnContext.didJustOfferMeetingTranscription;
    std::optional<QByteArray>& regionCrop = turnContext.pendingFocusRegionImageData;
    // Starts as processing, so a test that ends in idle proves the dispatcher changed the state.
    test::VoiceStateRecord voice{clock, CompanionVoiceState::processing};
    // Declared before the agent, turn and presentation fakes, which are all built on it.
    QStringList calls;
    test::FakeAgentSession agent{calls};
    bool& userStepWaits = agent.awaitingUserStep;
    test::FakeTurnControl turn{calls};
    QList<TurnRequest>& turns = turn.turns;
    RecordingPresentations presentations{calls};
};

} // namespace

TEST_F(TranscriptDispatcherTest, ARequestSilencesTheCompanionAndStartsATurnWithThePressContext)
{
    desktop->front = FrontApplication{QStringLiteral("Gedit"), 4242, 77, QStringLiteral("org.gnome.gedit")};
    press(QStringLiteral("some selected words"));
    say(QStringLiteral("  explain this \n"));

    // The companion falls silent before the turn starts, and the watchdog is set before it too, so
    // the turn is covered from its beginning.
    EXPECT_EQ(calls, QStringList({"silence", "watchdog", "turn"}));
    ASSERT_EQ(turns.size(), 1);
    const TurnRequest& turn = turns.first();
    EXPECT_EQ(turn.transcript, QStringLiteral("  explain this \n")) << "the text goes on as it came";
    EXPECT_EQ(turn.selectedText, QStringLiteral("some selected words"));
    EXPECT_EQ(turn.frontApplication, desktop->front);
    EXPECT_EQ(turn.focusedFieldInfo, FocusedTextInputInfo{});
    EXPECT_FALSE(turn.isDictation || turn.cameFromTyping || turn.isFollowUpImprovement);
    EXPECT_TRUE(logText().contains(QStringLiteral("START transcript=\"  explain this")));

    // No press comes before this request, so anything it carried would have to be left over from
    // the first one.
    say(QStringLiteral("and now?"));
    ASSERT_EQ(turns.size(), 2);
    EXPECT_EQ(turns.last().selectedText, std::nullopt) << "the snapshot belongs to one request only";
    EXPECT_EQ(turns.last().frontApplication, std::nullopt);
}

TEST_F(TranscriptDispatcherTest, ARequestArrivingWhileThePressIsStillReadWaitsForTheRead)
{
    desktop->reads.hold();
    desktop->focused = {FocusedTextInputInfo{}, QStringLiteral("late selection")};
    snapshot.capturePress(PressTimeSnapshot::Chord::pushToTalk, std::nullopt);
    // say() runs the event loop while the read is still held, so the empty list below shows that
    // not even the silencing happens before the read is in.
    say(QStringLiteral("what is this"));
    EXPECT_TRUE(calls.isEmpty());

    desktop->reads.release();
    settle();
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns.first().selectedText, QStringLiteral("late selection"));
}

TEST_F(TranscriptDispatcherTest, AWaitingStepTakesTheWordsEvenNoneAndKeepsItsTurn)
{
    press(QStringLiteral("kept for later"));
    userStepWaits = true;
    say(QString());

    // Nothing follows the colon because no words were heard, yet the step still resumes. There is
    // no "silence" and no "turn" here: the turn already under way goes on.
    EXPECT_EQ(calls, QStringList({"watchdog", "resume step: "}));
    EXPECT_EQ(voice.state(), CompanionVoiceState::processing);
    EXPECT_TRUE(logText().contains(QStringLiteral("[route] walkthrough step resume: \"\"")));

    // Dictated text is for the focused field, not for the step.
    calls.clear();
    say(QStringLiteral("dear team"), true);
    EXPECT_EQ(calls, QStringList({"silence", "watchdog", "turn"}));
    EXPECT_TRUE(turns.first().isDictation);
    EXPECT_EQ(turns.first().selectedText, QStringLiteral("kept for later"))
        << "the snapshot was left for the first request past the step";
}

TEST_F(TranscriptDispatcherTest, AnEmptyRequestReturnsToIdleAndLeavesRegionAndOfferPending)
{
    press(QStringLiteral("selected"));
    regionCrop = QByteArray("jpeg");
    meetingOffered = true;
    // Blanks and line breaks alone count as empty.
    say(QStringLiteral(" \n\t"));

    // No watchdog is set, since no turn follows that it could watch.
    EXPECT_EQ(calls, QStringList({"silence", "hide"}));
    EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
    EXPECT_TRUE(regionCrop && meetingOffered);
    EXPECT_TRUE(logText().contains(QStringLiteral("[route] empty transcript — capture state cleared, no turn sent")));
    say(QStringLiteral("go on"));
    EXPECT_EQ(turns.first().selectedText, std::nullopt) << "the empty request used up the snapshot";
}

TEST_F(TranscriptDispatcherTest, CommandsAnswerOnlyPlainRequests)
{
    // Each row differs from the plain one in a single condition. A selection, a text field,
    // dictation or a task id is each enough to make the same question an ordinary turn.
    struct Case {
        const char* name;
        std::optional<QString> selection;
        std::optional<FocusedTextInputInfo> field;
        bool isDictation;
        std::optional<QUuid> task;
        bool isCommand;
    };
    const Case cases[] = {
        {"plain", std::nullopt, std::nullopt, false, std::nullopt, true},
        {"outside a text input", std::nullopt, FocusedTextInputInfo{}, false, std::nullopt, true},
        {"with a selection", QStringLiteral("x"), std::nullopt, false, std::nullopt, false},
        {"in a text field", std::nullopt, textField, false, std::nullopt, false},
        {"dictated", std::nullopt, std::nullopt, true, std::nullopt, false},
        {"a card's follow-up", std::nullopt, std::nullopt, false, QUuid::createUuid(), false},
    };
    for (const Case& c : cases) {
        // The fakes keep adding to their lists, so both are emptied for each row.
        calls.clear();
        turns.clear();
        press(c.selection, c.field);
        say(QStringLiteral("Which keys do I press?"), c.isDictation, c.task);
        EXPECT_EQ(calls.contains(QStringLiteral("keys walkthrough")), c.isCommand) << c.name;
        EXPECT_EQ(turns.size(), c.isCommand ? 0 : 1) << c.name;
        // A command is answered without a turn, so it sets no watchdog, while a turn does.
        EXPECT_EQ(calls.contains(QStringLiteral("watchdog")), !c.isCommand) << c.name;
    }
}

TEST_F(TranscriptDispatcherTest, ACommandLeavesTheRegionPendingAndATurnTakesIt)
{
    press(std::nullopt);
    regionCrop = QByteArray("jpeg");
    say(QStringLiteral("what can you do"));
    EXPECT_EQ(calls, QStringList({"silence", "capabilities intro"}));
    EXPECT_TRUE(regionCrop);

    // The press finds both a selection and a text field, so the words cannot be taken for a
    // command, and the circled region still outranks the selection.
    press(QStringLiteral("selected"), textField);
    say(QStringLiteral("what is circled here"));
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns.first().regionCrop, QByteArray("jpeg"));
    EXPECT_EQ(turns.first().selectedText, std::nullopt) << "the question is about the circled region only";
    // The turn took the region out of the shared context, so the next request does not get it
    // again.
    EXPECT_FALSE(regionCrop);
}

// The screens grabbed at a release belong to the turn its words start, unless that turn is about a
// circled region; words that start no turn let go of them.
TEST_F(TranscriptDispatcherTest, TheScreensOfAReleaseGoToItsTurnOnly)
{
    struct Case {
        const char* name;
        QString transcript;
        bool isDictation;
        bool stepWaits;
        bool regionCircled;
        bool readLate;
        bool turnTakesThem;
    };
    const Case cases[] = {
        {"a request", QStringLiteral("what is this"), false, false, false, false, true},
        {"a request past a late read", QStringLiteral("what is this"), false, false, false, true, true},
        {"dictated", QStringLiteral("dear team"), true, false, false, false, true},
        {"about a circled region", QStringLiteral("what is this"), false, false, true, false, false},
        {"a command", QStringLiteral("which keys do I press"), false, false, false, false, false},
        {"nothing heard", QString(), false, false, false, false, false},
        {"a waiting step's answer", QStringLiteral("done"), false, true, false, false, false},
    };
    // One race serves all rows and has to outlive the captures built on it.
    ScreenCaptureRace race(clock);
    for (const Case& c : cases) {
        turns.clear();
        userStepWaits = c.stepWaits;
        regionCrop = c.regionCircled ? std::optional(QByteArray("jpeg")) : std::nullopt;
        // Holding the reads before the press makes the request wait inside the dispatcher, so this
        // row shows that the screens survive that wait.
        if (c.readLate)
            desktop->reads.hold();
        press(std::nullopt);
        // The lambda captures nothing, so its coroutine has no closure to lose when the lambda
        // object goes away.
        auto screens =
            std::make_shared<PreparedScreenCapture>(race, []() -> QCoro::Task<Result<QList<CompanionScreenCapture>>> {
                co_return Result<QList<CompanionScreenCapture>>::success({});
            });
        // Taken before the move below, which leaves screens empty. It tells whether anyone still
        // owns the capture without keeping it alive itself.
        const std::weak_ptr<PreparedScreenCapture> released = screens;
        dispatcher->handleTranscript(c.transcript, std::nullopt, c.isDictation, false, std::move(screens));
        desktop->reads.release();
        settle();
        // The circled-region row starts a turn too, only without the screens, so it counts as one
        // turn here although turnTakesThem is false.
        EXPECT_EQ(turns.size(), c.turnTakesThem || c.regionCircled ? 1 : 0) << c.name;
        EXPECT_EQ(!turns.isEmpty() && turns.first().releaseScreens, c.turnTakesThem) << c.name;
        // The recorded turn is the only owner that may remain. In the other rows the capture must
        // be gone once the dispatcher has finished with the words.
        EXPECT_EQ(released.expired(), !c.turnTakesThem) << c.name;
    }
}

TEST_F(TranscriptDispatcherTest, MeetingCommandsGoToTheMeetingFlowAndNeverBecomeTurns)
{
    struct Case {
        const char* transcript;
        bool supported;
        bool running;
        bool offered;
        QStringList meetingCalls;
    };
    // Starting without support is announced instead of started, and so is a yes to a pending
    // offer. The last row stops a running transcription without support: the meeting flow is not
    // called, yet the words still do not become a turn.
    const Case cases[] = {
        {"start transcribing", true, false, false, {"start"}},
        {"start transcribing", false, false, false, {"announce"}},
        {"Yes.", false, false, true, {"announce"}},
        {"stop transcribing", true, true, false, {"stop"}},
        {"stop transcribing", false, true, false, {}},
    };
    for (const Case& c : cases) {
        meetingRecord->calls.clear();
        meetingRecord->supported = c.supported;
        isTranscribingMeeting = c.running;
        // Set for every row, because an offer is state that one request can leave behind for the
        // next.
        meetingOffered = c.offered;
        say(QString::fromUtf8(c.transcript));
        settle();
        EXPECT_EQ(meetingRecord->calls, c.meetingCalls) << c.transcript << " supported: " << c.supported;
        EXPECT_TRUE(turns.isEmpty()) << c.transcript;
    }
}

TEST_F(TranscriptDispatcherTest, AnOfferCanBeAcceptedOnlyByTheVeryNextPlainRequest)
{
    meetingOffered = true;
    press(QStringLiteral("selected"));
    say(QStringLiteral("make it shorter"));
    EXPECT_FALSE(meetingOffered) << "a request with a selection ends the offer";

    meetingOffered = true;
    // The selection went with the request before, so this one is plain and is answered as a
    // command.
    say(QStringLiteral("which keys"));
    EXPECT_TRUE(meetingOffered) << "a keys question leaves the offer for the next request";
    say(QStringLiteral("yes"));
    EXPECT_EQ(meetingRecord->calls, QStringList({"announce"}));
    say(QStringLiteral("yes"));
    EXPECT_EQ(meetingRecord->calls.size(), 1);
    // The two turns are "make it shorter" and the last "yes". The keys question and the accepted
    // offer started none.
    EXPECT_EQ(turns.size(), 2) << "a short yes with no offer pending is a turn";
}

TEST_F(TranscriptDispatcherTest, TypedRequestsAreTrimmedCountedAndMarkedTyped)
{
    dispatcher->submitTypedRequest(QStringLiteral(" \n "));
    settle();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(record->events.isEmpty()) << "a blank text sends nothing at all";

    dispatcher->submitTypedRequest(QStringLiteral("  rename this file 👍🏽 \n"));
    settle();
    // The count is taken after trimming: "rename this file " is 17 and the emoji adds 1. That
    // emoji is a thumb plus a skin tone, two code points and four UTF-16 units, so QString::size()
    // would give 21.
    EXPECT_EQ(record->events, QStringList({"user_message_sent character_count=18"}));
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns.first().transcript, QStringLiteral("rename this file 👍🏽"));
    EXPECT_TRUE(turns.first().cameFromTyping);
    EXPECT_TRUE(dispatcher->currentTurnCameFromTyping());
    EXPECT_TRUE(
        logText().contains(QStringLiteral("[route] typed request: \"rename this file 👍🏽\" (textReply=true)")));

    userStepWaits = true;
    calls.clear();
    // Checked without settle(): a typed answer reaches the waiting step before submitTypedRequest
    // returns.
    dispatcher->submitTypedRequest(QStringLiteral("done"));
    EXPECT_EQ(calls, QStringList({"watchdog", "resume step: done"}));
    EXPECT_TRUE(logText().contains(QStringLiteral("[route] typed walkthrough answer: \"done\"")));

    // Spoken words clear the typed mark that the typed request had set.
    say(QStringLiteral("spoken again"));
    EXPECT_FALSE(dispatcher->currentTurnCameFromTyping());
}

TEST_F(TranscriptDispatcherTest, TheTypedPanelToggleRemembersTheFrontApplication)
{
    desktop->front = FrontApplication{QStringLiteral("Firefox"), 99, 5, QStringLiteral("firefox")};
    // There is no key press in this test, so the toggle is the only moment at which the front
    // application can be noted.
    dispatcher->toggleTextInputPanel();
    settle();
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(logText().contains(QStringLiteral("[info] text input panel toggle (state=processing)")));
    dispatcher->toggleTextInputPanel();
    EXPECT_FALSE(panel.visible);

    // The panel has been hidden again by now, and the application noted for it still reaches the
    // request.
    dispatcher->submitTypedRequest(QStringLiteral("what's this page about"));
    settle();
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns.first().frontApplication, desktop->front);
}
