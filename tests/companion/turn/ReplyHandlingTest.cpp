/*
 * Runs finished replies through the real reply handling and the real speech output, with fakes for
 * what lies around them. A test builds a turn's outcome, hands it over, and moves the fake clock
 * and the event loop until the handling ends. Most collaborators write into one shared list of
 * steps, so the order between pointer, voice, marks and watchdog can be compared as a whole. The
 * same cancel token must reach the speech output and the handling, since cancelling it is how a
 * newer turn takes over.
 */
#include "companion/turn/ReplyHandling.h"
#include "agent/AgentTaskStore.h"
#include "app/ShellTestEnvironment.h"
#include "companion/FakeAgentSession.h"
#include "companion/FakeCompanionParts.h"
#include "companion/FakeReplyParts.h"
#include "companion/FakeRequestParts.h"
#include "companion/FakeSpeechParts.h"
#include "companion/FakeTurnControl.h"
#include "companion/pointing/Pointing.h"
#include "companion/turn/SpeechOutput.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// The overlay, the tour and the marks, each as one step among the reply's; onMarks sees the marks
// come before the step is noted.
class StepPointing : public Pointing {
public:
    // The lists are held by reference and belong to the fixture, which declares them before this
    // object so that they outlive it.
    StepPointing(QStringList& steps, QList<PointingStep>& tour, QList<ScreenAnnotation>& marks,
                 std::function<void()> onMarks)
        : m_steps(steps)
        , m_tour(tour)
        , m_marks(marks)
        , m_onMarks(std::move(onMarks))
    {
    }
    void showOverlay() override { m_steps << QStringLiteral("overlay"); }
    void startPointingTour(QList<PointingStep> stops) override
    {
        m_tour = std::move(stops);
        m_steps << QStringLiteral("tour");
    }
    void clearDetectedElement() override { m_steps << QStringLiteral("clear"); }
    void clearPointing() override { m_steps << QStringLiteral("clear all"); }
    void setScreenAnnotations(QList<ScreenAnnotation> annotations) override
    {
        // The marks are stored and the callback runs before the step is added, so the callback
        // samples the speech at the moment the marks arrive.
        m_marks = std::move(annotations);
        m_onMarks();
        m_steps << QStringLiteral("marks");
    }

private:
    QStringList& m_steps;
    QList<PointingStep>& m_tour;
    QList<ScreenAnnotation>& m_marks;
    std::function<void()> m_onMarks;
};

// The panel's opening, as one step among the reply's.
class StepPanel : public PanelControl {
public:
    explicit StepPanel(QStringList& steps) : m_steps(steps) { }
    void showPanel() override { m_steps << QStringLiteral("panel"); }
    void dismissPanel() override { m_steps << QStringLiteral("panel closed"); }
    void showCapabilities() override { m_steps << QStringLiteral("capabilities"); }

private:
    QStringList& m_steps;
};

// A 1512 × 945 point screen at the global origin, captured at 1568 × 980 pixels.
CompanionScreenCapture screen(const QString& label, QRectF frame, bool isCursorScreen)
{
    // Points and pixels differ on purpose: a tag's pixel position has to be scaled by 1512/1568
    // across and 945/980 down, so an unscaled position would show up in a test.
    return {QByteArray("jpeg"), label, isCursorScreen, 1512, 945, frame, 1568, 980};
}

const CompanionScreenCapture mainScreen = screen(QStringLiteral("screen1"), QRectF(0, 0, 1512, 945), true);

// The reply handling of one turn after another, its collaborators recorded: the desktop's
// clipboard and paste, the speech (on the fake clock), the pointer, the marks, the history, the
// saved tasks and the cards.
class ReplyHandlingTest : public ::testing::Test {
protected:
    // The body runs after all members below are built, so both the speech output and the voice
    // state are ready. Voice changes join the same list as the other steps, which fixes their
    // place among them.
    ReplyHandlingTest()
    {
        output.resetForTurn(cancel);
        QObject::connect(&voice.voice, &VoiceState::stateChanged, &voice.voice, [this](CompanionVoiceState state) {
            steps << QStringLiteral("voice ") + voiceStateName(state);
        });
    }

    // A successful outcome with one kept screen. Tests change the returned copy where they need
    // another screen, a selection or a task. The front application named here is where "activate
    // Mail" in the desktop's record comes from.
    TurnOutcome outcome(const QString& reply, TurnMode mode = TurnMode::agentLoop) const
    {
        TurnOutcome made;
        made.mode = mode;
        made.request.transcript = QStringLiteral("what's this?");
        made.request.isDictation = mode == TurnMode::dictation;
        made.request.frontApplication =
            FrontApplication{QStringLiteral("Mail"), 42, 7, QStringLiteral("org.gnome.Evolution")};
        made.keptScreens = {mainScreen};
        made.reply = Result<QString>::success(reply);
        return made;
    }

    // Runs the handling of one reply to its end, moving the clock as it waits for speech.
    void handle(const TurnOutcome& turn)
    {
        bool finished = false;
        auto run = [&]() -> QCoro::Task<> {
            QCoro::Task<> handling = replies.handleReply(turn, cancel);
            co_await handling;
            finished = true;
        };
        QCoro::Task<> running = run();
        // Both calls are needed: the clock brings timers and playback forward, the event loop
        // resumes the coroutines that wait on them. The bound of 3000 steps of 10 ms allows 30 s
        // of fake time, so a reply that hangs fails the test instead of blocking it.
        for (int step = 0; step < 3000 && !finished; ++step) {
            clock.advance(10ms);
            QCoreApplication::processEvents();
        }
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // its own checks.
        ASSERT_TRUE(finished);
    }

    // A new turn: the speech flags of the last one go.
    void nextTurn()
    {
        // A cancelled token stays cancelled, so each turn gets a new one, and the speech output
        // must be given the same one. The steps are cleared last, so that nothing noted by the
        // reset counts for the new turn. History, speech and clipboard records are kept; tests
        // that need them empty clear them.
        cancel = CancelToken::create();
        output.resetForTurn(cancel);
        voice.preset(CompanionVoiceState::processing);
        steps.clear();
    }

    // Null when the store has no such task. Tests look the task up again after a reply instead of
    // keeping the pointer, as handling a reply may change the store's list.
    const SavedAgentTask* task(const QUuid& id) const
    {
        for (const SavedAgentTask& saved : store.tasks()) {
            if (saved.id == id)
                return &saved;
        }
        return nullptr;
    }

    test::ShellTestEnvironment environment;
    test::FakeClock clock;
    test::TestLog testLog{clock};
    test::FakeSpeech speech{clock};
    test::FakeSystemVoice systemVoice;
    std::shared_ptr<test::CompanionRecord> record = std::make_shared<test::CompanionRecord>();
    test::RecordingAnalytics analytics{record};
    std::shared_ptr<QStringList> desktop = std::make_shared<QStringList>();
    test::RecordingClipboardPaste paste{desktop};
    QTemporaryDir folder;
    AgentTaskStore store{folder.filePath(QStringLiteral("agent-tasks.json")), clock, testLog.log};
    test::FakeTypedRequestPanel panel;
    CancelTokenPtr cancel = CancelToken::create();
    test::VoiceStateRecord voice{clock, CompanionVoiceState::processing};
    TurnContext turnContext;
    // An alias, not a copy: what a test puts in here is what the handling and the speech output
    // see through their context.
    QList<ConversationTurn>& history = turnContext.conversationHistory;
    bool answersInText = false;
    std::optional<QString> improvedText;
    QList<AgentTaskResult> presentedCards;
    QList<QUuid> openCards;
    QStringList memoryReplies;
    QList<PointingStep> tour;
    QList<ScreenAnnotation> marks;
    // How many texts the speech service had been given when the marks appeared.
    qsizetype spokenWhenMarked = -1;
    // In order: "overlay", "voice <state>", "tour", "marks", "hide", "watchdog off", "panel", "mission off".
    QStringList steps;
    StepPanel floatingPanel{steps};
    test::FakeTurnControl turn{steps};
    test::FakeAgentSession agent{steps};
    // These two are aliases as well. A test plays the agent's part by setting them before the
    // reply is handled, and can see afterwards that the mission was cleared.
    std::optional<QString>& mission = agent.mission;
    bool& continuesPrevious = agent.continuesPrevious;
    // Notes how many texts had been given to the speech service when the marks came: 1 means the
    // answer went first, and the initial -1 means no marks came.
    StepPointing screens{steps, tour, marks, [this] { spokenWhenMarked = speech.spoken.size(); }};

    // The acknowledgment request answers as cancelled, so no early speech comes from it. A test
    // that wants early speech calls the preamble itself.
    SpeechOutput output{{
        .clock = clock,
        .log = testLog.log,
        .speech = speech,
        .systemVoice = systemVoice,
        .requestAcknowledgment = [](QString, QList<ConversationTurn>, std::optional<QString>, CancelTokenPtr)
            -> QCoro::Task<Result<QString>> { co_return Result<QString>::cancelled(); },
        .context = turnContext,
        .answersInText = [this] { return answersInText; },
        .voice = voice.voice,
    }};
    // Declared last because it refers to nearly everything above, and so it is also destroyed
    // first. The flags and the panel are passed as functions, which lets a test change them after
    // construction. The paste confirmation is the real random one, so tests compare with the list
    // of possible lines instead of one text.
    ReplyHandling replies{{
        .clock = clock,
        .log = testLog.log,
        .console = [this](const QString& line) { record->console << line; },
        .analytics = analytics,
        .speech = output,
        .speechPlayback = speech,
        .paste = paste,
        .taskStore = store,
        .context = turnContext,
        .applyMemoryTags = [this](const QString& reply, const std::optional<QString>&) { memoryReplies << reply; },
        .randomPasteConfirmation = &ReplyHandling::randomPasteConfirmation,
        .answersInText = [this] { return answersInText; },
        .typedPanel = [this]() -> TypedRequestPanel& { return panel; },
        .voice = voice.voice,
        .turn = turn,
        .pointing = screens,
        .setImprovedText = [this](std::optional<QString> text) { improvedText = std::move(text); },
        .panel = floatingPanel,
        .agent = agent,
        .hasAgentCard = [this](const QUuid& taskID) { return openCards.contains(taskID); },
        .presentAgentCard = [this](const AgentTaskResult& result) { presentedCards << result; },
    }};
};

} // namespace

TEST_F(ReplyHandlingTest, DictatedTextIsPastedAfterAMomentAndConfirmedAloud)
{
    struct Case {
        const char* name;
        QString reply;
        bool speechFails;
    };
    // The first reply carries tags that would point and remember in an ordinary answer. In a
    // dictation they are part of the text.
    for (const Case& c : {Case{"spoken", QStringLiteral("  Dear team, [POINT:10,10:Send] [REMEMBER: x]\n"), false},
                          Case{"unspeakable", QStringLiteral("Dear team,"), true}}) {
        SCOPED_TRACE(c.name);
        desktop->clear();
        speech.spoken.clear();
        speech.fails = c.speechFails;
        nextTurn();
        handle(outcome(c.reply, TurnMode::dictation));
        // The paste runs beside the spoken confirmation, and the handling may end before it is
        // due. Moving on by the full delay makes sure that its time has come.
        clock.advance(ReplyHandling::pasteDelay);
        // For the first case two leading spaces and the line break at the end go; the space
        // between the two tags stays.
        const QString pasted = c.reply.trimmed();
        EXPECT_EQ(*desktop,
                  QStringList({QStringLiteral("clipboard ") + pasted, QStringLiteral("activate Mail"),
                               QStringLiteral("paste")}))
            << "tags and all, only the white space trimmed";
        // A text the service refuses is listed as failed, not as spoken, so the list to look at
        // depends on the case.
        const QStringList heard = c.speechFails ? speech.failed : speech.spoken;
        ASSERT_EQ(heard.size(), 1);
        EXPECT_TRUE(ReplyHandling::pasteConfirmationLines.contains(heard.first()));
        EXPECT_TRUE(systemVoice.spoken.isEmpty()) << "a confirmation is never spoken by the system voice";
        EXPECT_TRUE(memoryReplies.isEmpty()) << "dictated text is not read for memory tags";
        EXPECT_TRUE(tour.isEmpty());
        EXPECT_EQ(steps.last(), QStringLiteral("hide"));
        EXPECT_TRUE(steps.contains(QStringLiteral("watchdog off")));
        EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
        EXPECT_TRUE(history.isEmpty());
        EXPECT_TRUE(record->console.contains(QStringLiteral("⌨️ Dictation: pasting to app=Mail")));
    }
    // The steps were cleared when the second case began, so this looks at the failing one alone.
    EXPECT_EQ(steps.count(QStringLiteral("voice responding")), 0) << "no speech started: never responding";
}

TEST_F(ReplyHandlingTest, ThePasteComesOneAndAHalfTenthsAfterTheClipboard)
{
    // Speech that does not end keeps the handling waiting, which shows that the paste runs on its
    // own timer and not after the confirmation.
    speech.stuck = true;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<> handling = replies.handleReply(outcome(QStringLiteral("hello"), TurnMode::dictation), cancel);
        co_await handling;
        done = true;
    };
    QCoro::Task<> running = run();
    // Nothing has moved the clock or the event loop yet, so the clipboard and the window change
    // happen within the call itself.
    EXPECT_EQ(*desktop, QStringList({"clipboard hello", "activate Mail"}));
    EXPECT_EQ(voice.state(), CompanionVoiceState::responding) << "the confirmation does not wait for the paste";
    // 149 ms and 1 ms stand on either side of the 150 ms delay. The window activated before it has
    // that long to come to the front.
    clock.advance(149ms);
    EXPECT_FALSE(desktop->contains(QStringLiteral("paste")));
    clock.advance(1ms);
    EXPECT_EQ(desktop->last(), QStringLiteral("paste"));
    EXPECT_FALSE(done);
    // Playback would not end by itself; the cancelled token is what releases the handling.
    cancel->cancel();
    for (int step = 0; step < 100 && !done; ++step) {
        clock.advance(10ms);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(done);
}

TEST_F(ReplyHandlingTest, AWhiteSpaceDictationPastesAndSaysNothing)
{
    handle(outcome(QStringLiteral(" \n\t "), TurnMode::dictation));
    EXPECT_TRUE(desktop->isEmpty());
    EXPECT_TRUE(speech.spoken.isEmpty());
    EXPECT_FALSE(replies.isPastePending());
    // A dictation turns the watchdog off before anything else, whereas an improvement does so at
    // its end. The console line still shows the reply as it came, before trimming.
    EXPECT_EQ(steps, QStringList({"watchdog off", "voice idle", "hide"}));
    EXPECT_TRUE(record->console.contains(QStringLiteral("⌨️ Dictation: Claude response = \" \n\t \"")));
}

TEST_F(ReplyHandlingTest, ImprovedTextGoesToTheClipboardAndThePanelAndItsLineIsSpoken)
{
    struct Case {
        const char* name;
        bool speechFails;
    };
    // The pointing and box tags stand outside both blocks. They must neither be spoken nor drawn,
    // and must not end up on the clipboard.
    const QString reply = QStringLiteral(
        "[IMPROVED]Dear team, thanks.[/IMPROVED][SPOKEN]Here you go.[/SPOKEN] [POINT:5,5:x] [BOX:0,0,9,9]");
    for (const Case& c : {Case{"spoken", false}, Case{"system voice", true}}) {
        SCOPED_TRACE(c.name);
        desktop->clear();
        history.clear();
        speech.fails = c.speechFails;
        nextTurn();
        TurnOutcome turn = outcome(reply, TurnMode::textImprovement);
        turn.request.selectedText = QStringLiteral("dear team thanks");
        handle(turn);
        // There is no "paste" entry: the improved text waits on the clipboard and the user decides
        // where it goes.
        EXPECT_EQ(*desktop, QStringList({"clipboard Dear team, thanks.", "activate Mail"}));
        EXPECT_EQ(improvedText, QStringLiteral("Dear team, thanks."));
        EXPECT_TRUE(steps.contains(QStringLiteral("panel")));
        EXPECT_EQ(memoryReplies.last(), reply);
        EXPECT_TRUE(tour.isEmpty()) << "an improvement points at nothing";
        EXPECT_TRUE(marks.isEmpty());
        // The history gets the spoken line, not the improved text, and the clipboard gets the
        // opposite.
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history.first().assistantResponse, QStringLiteral("Here you go."));
        EXPECT_EQ(c.speechFails ? systemVoice.spoken.last() : speech.spoken.last(), QStringLiteral("Here you go."));
        EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
        EXPECT_EQ(steps.last(), QStringLiteral("watchdog off"));
        // Holds for the failing case too: here the system voice takes over without an error event.
        EXPECT_TRUE(record->events.filter(QStringLiteral("tts_error")).isEmpty());
    }
    EXPECT_TRUE(store.tasks().isEmpty()) << "an improvement never becomes a task";
}

TEST_F(ReplyHandlingTest, AnImprovementWithoutATextToKeepClearsTheOldOne)
{
    // An older text is set first, so the check tells clearing it apart from leaving it alone. The
    // blank spoken line is likewise no reason to start speech or to respond.
    improvedText = QStringLiteral("older");
    TurnOutcome turn = outcome(QStringLiteral("[SPOKEN] [/SPOKEN]"), TurnMode::textImprovement);
    handle(turn);
    EXPECT_EQ(improvedText, std::nullopt);
    EXPECT_TRUE(desktop->isEmpty());
    EXPECT_TRUE(speech.spoken.isEmpty()) << "a blank line is not spoken";
    EXPECT_EQ(steps, QStringList({"voice idle", "hide", "watchdog off"}));
}

// The first answer of a spoken question: the pointer goes to the target, the marks appear when the
// answer starts playing, and the companion is at rest at the end.
TEST_F(ReplyHandlingTest, AnAnswerPointsSpeaksAndThenDrawsItsMarks)
{
    handle(outcome(QStringLiteral("top right. [POINT:1568,0:Save][BOX:0,0,10,10:x]")));
    ASSERT_EQ(tour.size(), 1);
    // Pixel (1568, 0) is the top right corner of the capture. Scaled, x becomes 1568 × 1512 / 1568
    // = 1512; y counts from the bottom of the screen in the result, so pixel row 0 becomes 945.
    EXPECT_EQ(tour.first(), (PointingStep{QPointF(1512, 945), QRectF(0, 0, 1512, 945), QStringLiteral("Save")}));
    EXPECT_EQ(speech.spoken, QStringList({"top right."}));
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(spokenWhenMarked, 1);
    // The full list is compared, not single entries, because the order is the point: the marks
    // must follow "voice responding", and the mission ends after the voice is idle again.
    EXPECT_EQ(steps,
              QStringList({"overlay", "voice idle", "tour", "overlay", "voice responding", "marks", "voice idle",
                           "mission off", "hide", "watchdog off"}));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().userTranscript, QStringLiteral("what's this?"));
    EXPECT_EQ(history.first().assistantResponse, QStringLiteral("top right."));
    EXPECT_TRUE(record->events.contains(QStringLiteral("element_pointed element_label=Save")));
    // "top right." has 10 characters, so the tags are taken out before counting.
    EXPECT_TRUE(record->events.contains(QStringLiteral("ai_response_received character_count=10")));
    EXPECT_TRUE(record->console.contains(QStringLiteral("🎯 Element pointing: 1 step(s) — Save")));
    EXPECT_TRUE(record->console.contains(QStringLiteral("🟦 Screen annotations: 1")));
    EXPECT_TRUE(record->console.contains(QStringLiteral("🧠 Conversation history: 1 exchanges")));
    EXPECT_TRUE(output.mainTurnHasProducedFinalAnswer());
    EXPECT_TRUE(testLog.text().contains(QStringLiteral("■ END done")));
}

TEST_F(ReplyHandlingTest, ThreeTargetsOnScreensOneTwoAndSevenOfTwoMakeATourEndingOnThePointersScreen)
{
    TurnOutcome turn = outcome(QStringLiteral("Here. [POINT:100,100:File:screen1] [POINT:200,200:screen2] "
                                              "[POINT:300,300:Export:screen7]"));
    // The pointer is on the second screen here, so falling back to the pointer's screen gives
    // another result than falling back to the first one.
    const CompanionScreenCapture second = screen(QStringLiteral("screen2"), QRectF(1512, 0, 1512, 945), true);
    turn.keptScreens = {screen(QStringLiteral("screen1"), QRectF(0, 0, 1512, 945), false), second};
    handle(turn);
    ASSERT_EQ(tour.size(), 3);
    EXPECT_EQ(tour.at(0).bubbleLabel, QStringLiteral("1 of 3: File"));
    // The second tag has no label, so its bubble shows the position alone and the console shows a
    // question mark. With a single target, as in the test before, the label comes without any "1
    // of 1".
    EXPECT_EQ(tour.at(1).bubbleLabel, QStringLiteral("2 of 3"));
    EXPECT_EQ(tour.at(2).bubbleLabel, QStringLiteral("3 of 3: Export"));
    EXPECT_EQ(tour.at(0).displayFrame, QRectF(0, 0, 1512, 945));
    EXPECT_EQ(tour.at(1).displayFrame, second.displayFrame);
    EXPECT_EQ(tour.at(2).displayFrame, second.displayFrame) << "screen 7 falls back to the pointer's screen";
    EXPECT_TRUE(record->console.contains(QStringLiteral("🎯 Element pointing: 3 step(s) — File → ? → Export")));
    EXPECT_TRUE(record->events.contains(QStringLiteral("element_pointed element_label=File")));
}

TEST_F(ReplyHandlingTest, NoPlaceableTargetPointsAtNothingAndCountsNothing)
{
    TurnOutcome turn = outcome(QStringLiteral("Nothing to show. [POINT:none] [BOX:0,0,10,10:x]"));
    // Without kept screens the box has nothing to be placed on, even though its tag is well
    // formed.
    turn.keptScreens.clear();
    handle(turn);
    EXPECT_TRUE(tour.isEmpty());
    EXPECT_TRUE(marks.isEmpty()) << "no screens: no marks";
    EXPECT_FALSE(steps.contains(QStringLiteral("overlay")));
    EXPECT_TRUE(record->console.contains(QStringLiteral("🎯 Element pointing: no target")));
    EXPECT_TRUE(record->events.filter(QStringLiteral("element_pointed")).isEmpty());
}

TEST_F(ReplyHandlingTest, AnAnswerEqualToThePreambleIsNotSpokenTwiceAndItsMarksAppearAtOnce)
{
    // The preamble is spoken before the reply is handled. The comparison has to leave out the box
    // tag, since the two texts are equal only without it. No new playback starts for the answer,
    // so the marks cannot wait for one.
    output.speakAgentPreamble(QStringLiteral("Opening your files now."), false);
    handle(outcome(QStringLiteral("Opening your files now. [BOX:0,0,10,10:x]")));
    EXPECT_EQ(speech.spoken, QStringList({"Opening your files now."}));
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
}

TEST_F(ReplyHandlingTest, AnAnswerAfterAPreambleWaitsForItAndThenSpeaks)
{
    // Two seconds of playback on the fake clock keep the preamble running when the answer comes,
    // and are well within the 30 s the helper allows.
    speech.seconds = 2.0;
    output.speakAgentPreamble(QStringLiteral("Opening your files now."), false);
    handle(outcome(QStringLiteral("Done, they are open.")));
    EXPECT_EQ(speech.spoken, QStringList({"Opening your files now.", "Done, they are open."}));
    EXPECT_FALSE(testLog.text().contains(QStringLiteral("raw=\"Done, they are open.\"")))
        << "the speech line is written for an answer heard on its own only";
}

// Left open by the design: an empty answer with marks and no early speech still shows its marks.
TEST_F(ReplyHandlingTest, AnEmptyAnswerWithoutEarlySpeechShowsItsMarksAtOnce)
{
    // With the tag taken out nothing is left to say. Marks that waited for playback would not
    // appear at all, so they are drawn straight away.
    handle(outcome(QStringLiteral("[BOX:0,0,10,10:x]")));
    EXPECT_TRUE(speech.spoken.isEmpty());
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().displayFrame, mainScreen.displayFrame);
    EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
}

TEST_F(ReplyHandlingTest, SpeechThatFailsFallsBackToTheSystemVoiceAndTheMissionIsStillRecorded)
{
    struct Case {
        const char* name;
        bool afterPreamble;
    };
    // Both cases end with the system voice but differ in what is reported: a failure of the answer
    // on its own gives an error event and a console line, a failure after a preamble gives
    // neither.
    speech.fails = true;
    for (const Case& c : {Case{"direct", false}, Case{"after a preamble", true}}) {
        SCOPED_TRACE(c.name);
        nextTurn();
        record->events.clear();
        record->console.clear();
        systemVoice.spoken.clear();
        mission = QStringLiteral("tidy desktop");
        if (c.afterPreamble)
            output.speakAgentPreamble(QStringLiteral("On it."), false);
        // The mission tag is removed from what is spoken and from the summary. The task's title
        // comes from the agent's mission, set above.
        handle(outcome(QStringLiteral("[MISSION: tidy desktop] done. [BOX:0,0,10,10:x]")));
        EXPECT_EQ(systemVoice.spoken.last(), QStringLiteral("done."));
        const bool reported = record->events.contains(QStringLiteral("tts_error error=speech service unavailable"));
        EXPECT_EQ(reported, !c.afterPreamble);
        EXPECT_EQ(record->console.contains(QStringLiteral(
                      "⚠️ ElevenLabs TTS error — falling back to the system voice: speech service unavailable")),
                  !c.afterPreamble);
        // The list is not cleared between the cases, so it being empty in the second also covers
        // the first.
        EXPECT_TRUE(marks.isEmpty()) << "the marks of an answer not heard are not drawn";
        ASSERT_TRUE(replies.currentAgentTaskID());
        const SavedAgentTask* recorded = task(*replies.currentAgentTaskID());
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->title, QStringLiteral("tidy desktop"));
        EXPECT_EQ(recorded->summary, QStringLiteral("done."));
        EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
        EXPECT_EQ(mission, std::nullopt);
        // The next mission comes long after: a task of its own.
        clock.advance(ReplyHandling::agentTaskContinuationWindow);
    }
    // One task for each case. They share a title, so it is the time between them that keeps them
    // apart.
    EXPECT_EQ(store.tasks().size(), 2);
}

TEST_F(ReplyHandlingTest, AMissionWithinFiveMinutesOfTheTasksLastExchangeContinuesIt)
{
    struct Case {
        std::chrono::seconds after;
        bool continues;
    };
    // Playback runs on the fake clock as well and could add its length to the 299 s; failing
    // speech leaves it out.
    speech.fails = true;
    // The limit itself is outside the window: 299 s continues the task, exactly 300 s starts a new
    // one.
    for (const Case& c : {Case{299s, true}, Case{300s, false}}) {
        SCOPED_TRACE(c.after.count());
        store.clearAll();
        // A new task takes over the companion's history. Exchanges left from the first case would
        // make the count of two below wrong for the second.
        history.clear();
        nextTurn();
        mission = QStringLiteral("tidy desktop");
        handle(outcome(QStringLiteral("Moved the screenshots.")));
        const std::optional<QUuid> first = replies.currentAgentTaskID();
        ASSERT_TRUE(first);

        clock.advance(c.after);
        nextTurn();
        mission = QStringLiteral("tidy desktop");
        // White space alone counts as an empty answer, which gives the fixed summary but is still
        // an exchange of its own.
        handle(outcome(QStringLiteral("   ")));
        EXPECT_EQ(store.tasks().size(), c.continues ? 1 : 2);
        EXPECT_EQ(replies.currentAgentTaskID() == first, c.continues);
        const SavedAgentTask* current = task(*replies.currentAgentTaskID());
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->summary, QStringLiteral("Task completed.")) << "an empty answer's summary";
        // Continued, the task had one exchange and gains one. Started anew, it takes the two that
        // the companion's history holds by then.
        EXPECT_EQ(current->history.size(), 2) << "the task holds both exchanges either way";
    }
}

TEST_F(ReplyHandlingTest, WithoutAMissionOrAContinuationNothingIsRecorded)
{
    speech.fails = true;
    mission = QStringLiteral("tidy desktop");
    handle(outcome(QStringLiteral("Moved them.")));
    const std::optional<QUuid> current = replies.currentAgentTaskID();

    // Handling the first reply cleared the mission, so this turn has none without the test
    // resetting it.
    nextTurn();
    handle(outcome(QStringLiteral("It is sunny.")));
    EXPECT_EQ(replies.currentAgentTaskID(), current);
    EXPECT_EQ(task(*current)->history.size(), 1);

    nextTurn();
    // Set by hand in the agent's place. The tag in the reply below must still be removed, or it
    // would show up in the summary.
    continuesPrevious = true;
    handle(outcome(QStringLiteral("[MISSION-CONTINUE] Moved the rest.")));
    // Two and not three: the exchange about the weather went to the companion's history but is not
    // added to the task when it continues.
    EXPECT_EQ(task(*current)->history.size(), 2) << "a continuation needs no mission label";
    EXPECT_EQ(task(*current)->summary, QStringLiteral("Moved the rest."));
}

TEST_F(ReplyHandlingTest, AFollowUpFromACardGoesToItsTaskAloneAndRefreshesTheCard)
{
    // Written straight to the store, so the handling has not seen this task before and has to find
    // it by the id in the request.
    const SavedAgentTask saved = store.recordTask(QStringLiteral("tidy desktop"), QStringLiteral("Moved them."),
                                                  {{QStringLiteral("tidy up"), QStringLiteral("Moved them."), {}}});
    // Marks the task's card as open, which is what the handling asks about before it presents a
    // result.
    openCards << saved.id;
    // One earlier exchange is put in, so that a follow-up wrongly added here would raise the count
    // to 2.
    history = {{QStringLiteral("hi"), QStringLiteral("hello"), {}}};
    TurnOutcome turn = outcome(QStringLiteral("Also emptied the trash."));
    turn.request.agentTaskID = saved.id;
    handle(turn);
    EXPECT_EQ(history.size(), 1) << "the companion's history is not touched";
    EXPECT_EQ(task(saved.id)->history.size(), 2);
    EXPECT_EQ(task(saved.id)->summary, QStringLiteral("Also emptied the trash."));
    // The follow-up makes this the current task although no mission was set, so a later
    // continuation would go to it.
    EXPECT_EQ(replies.currentAgentTaskID(), saved.id);
    ASSERT_EQ(presentedCards.size(), 1);
    EXPECT_EQ(presentedCards.first().taskID, saved.id);
    EXPECT_EQ(presentedCards.first().title, QStringLiteral("tidy desktop"));
    EXPECT_EQ(presentedCards.first().summary, QStringLiteral("Also emptied the trash."));
    EXPECT_TRUE(record->console.filter(QStringLiteral("Conversation history")).isEmpty());
}

TEST_F(ReplyHandlingTest, TheSeventhExchangeDropsTheOldest)
{
    // Six exchanges, q0 to q5, fill the history. The seventh pushes out q0, which leaves q1 first
    // and the new answer last.
    for (int i = 0; i < 6; ++i)
        history.append({QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i), {}});
    handle(outcome(QStringLiteral("a6")));
    ASSERT_EQ(history.size(), 6);
    EXPECT_EQ(history.first().userTranscript, QStringLiteral("q1"));
    EXPECT_EQ(history.last().assistantResponse, QStringLiteral("a6"));
}

TEST_F(ReplyHandlingTest, ATypedTurnAnsweredInTextShowsThePanelAndSpeaksNothing)
{
    answersInText = true;
    // The rule refuses to open the panel, so its being visible below shows that a typed reply
    // comes forward regardless.
    panel.openRule = [] { return false; };
    handle(outcome(QStringLiteral("Your desktop. [BOX:0,0,10,10:x]")));
    EXPECT_EQ(panel.replyText, QStringLiteral("Your desktop."));
    EXPECT_TRUE(panel.visible) << "the panel comes forward even while the companion is busy";
    EXPECT_TRUE(speech.spoken.isEmpty());
    // No playback starts for an answer in text, so the marks do not wait for any.
    EXPECT_EQ(marks.size(), 1);
    EXPECT_EQ(voice.state(), CompanionVoiceState::idle);
    EXPECT_TRUE(testLog.text().contains(ReplyHandling::typedReplyRouteLine));
}

TEST_F(ReplyHandlingTest, ACancelledTurnUsesNothingOfItsReply)
{
    // Cancelled before the handling starts. The reply has a memory tag, a text and a target, so
    // each of the checks below would catch one of them being used.
    cancel->cancel();
    handle(outcome(QStringLiteral("[REMEMBER: tea] top right. [POINT:1568,0:Save]")));
    EXPECT_TRUE(memoryReplies.isEmpty());
    EXPECT_TRUE(history.isEmpty());
    EXPECT_TRUE(tour.isEmpty());
    EXPECT_TRUE(steps.isEmpty()) << "no state change, the watchdog of the newer turn left alone";
}

TEST_F(ReplyHandlingTest, ATurnCancelledWhileItsAnswerPlaysKeepsItsTaskAndLeavesTheRestToTheNewerTurn)
{
    // Playback that does not end makes sure the cancellation falls in the middle of the answer.
    speech.stuck = true;
    mission = QStringLiteral("tidy desktop");
    bool finished = false;
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<> handling = replies.handleReply(outcome(QStringLiteral("Moved them.")), cancel);
        co_await handling;
        finished = true;
    };
    QCoro::Task<> running = run();
    clock.advance(500ms);
    ASSERT_EQ(speech.spoken, QStringList({"Moved them."}));
    // Cleared just before cancelling, so any step found later was taken after the newer turn had
    // begun.
    steps.clear();
    cancel->cancel();
    for (int step = 0; step < 100 && !finished; ++step) {
        clock.advance(10ms);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(store.tasks().size(), 1) << "the exchange happened: its mission is kept";
    EXPECT_TRUE(steps.isEmpty()) << "voice state, mission and watchdog belong to the newer turn";
    // The closing line is left out as well, because a turn cut short did not finish as done.
    EXPECT_FALSE(testLog.text().contains(QStringLiteral("■ END")));
}

TEST(PasteConfirmation, EveryLineComesUp)
{
    QSet<QString> seen;
    // The lines are drawn at random, so 400 draws make a missing one very unlikely, not
    // impossible. With ten equally likely lines, for example, a given line would be missed with a
    // chance of 0.9 to the power of 400, far below one in a billion.
    for (int i = 0; i < 400; ++i) {
        const std::optional<QString> line = ReplyHandling::randomPasteConfirmation();
        ASSERT_TRUE(line);
        seen.insert(*line);
    }
    // The set drops repeats, so this also requires the list to hold no line twice.
    EXPECT_EQ(seen.size(), ReplyHandling::pasteConfirmationLines.size());
}
