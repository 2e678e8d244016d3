/*
 * Runs whole turns through TurnAssembly::run on a fake clock and checks what the model is asked:
 * which images, prompt, history, model and tool mode. A test scripts the screens that capture()
 * returns, builds a request and calls runTurn, which moves the clock on until the turn reports an
 * outcome. The agent handler and streamResponse both append to calls, so one list shows which road
 * was taken. turnContext is shared by the assembly and the speech output, and the tests read the
 * last cursor capture from it. No real time passes, so the tests can check exact end times for
 * retries, hanging captures and cancellation.
 */
#include "companion/FakeAgentSession.h"
#include "companion/FakeKnowledge.h"
#include "companion/FakeRequestParts.h"
#include "companion/FakeSpeechParts.h"

#include "agent/AgentTaskStore.h"
#include "companion/FakeTurnControl.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/prompts/RequestPhrases.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TurnAssembly.h"

#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;
using namespace std::chrono_literals;

namespace {

using Screens = QList<CompanionScreenCapture>;

// The image bytes are just the label. Points measure the display and pixels the screenshot, and
// the two differ because the tool scale is worked out from their ratio.
CompanionScreenCapture screen(const QString& label, bool isCursorScreen, QSize points, QSize pixels)
{
    CompanionScreenCapture capture;
    capture.imageData = label.toUtf8();
    capture.label = label;
    capture.isCursorScreen = isCursorScreen;
    capture.displayWidthInPoints = points.width();
    capture.displayHeightInPoints = points.height();
    capture.screenshotWidthInPixels = pixels.width();
    capture.screenshotHeightInPixels = pixels.height();
    return capture;
}

// What the model was asked, by either road.
struct ModelCall {
    QString road; // "agent" or "text"
    QStringList imageLabels;
    QString systemPrompt;
    QString userText;
    QList<ConversationTurn> history;
    std::optional<QString> token;
    // Stays empty on the text road, which has no tool mode to pass.
    std::optional<YorbToolMode> toolMode;
};

struct TurnFixture : ::testing::Test {
    FakeClock clock;
    QStringList turnCalls;
    FakeTurnControl turn{turnCalls};
    // The handler writes to calls, which is declared further down. That works because it runs only
    // once a turn asks the agent, long after the fixture is complete.
    FakeAgentSession agent{
        turnCalls, [this](AgentInteractionRequest request) -> QCoro::Task<Result<AgentInteractionReply>> {
            calls.append({QStringLiteral("agent"), labels(request.images), request.systemPrompt, request.userTranscript,
                          request.conversationHistory, request.authorizationToken, request.toolMode});
            co_return Result<AgentInteractionReply>::success({QStringLiteral("Done."), 1.5});
        }};
    TestLog log{clock};
    QTemporaryDir storeFolder;
    AgentTaskStore taskStore{storeFolder.filePath(QStringLiteral("agent-tasks.json")), clock, log.log};
    FakeKnowledge knowledge;
    CompanionPromptBuilder prompts{knowledge.stores(), log.log};
    FakeSpeech speech{clock};
    FakeSystemVoice systemVoice;
    QObject context;

    QStringList console;
    VoiceStateRecord voice{clock, CompanionVoiceState::idle};
    // Holds exactly one exchange, so a history of size 1 in a recorded call points to the
    // companion's own conversation.
    TurnContext turnContext{.conversationHistory = {{QStringLiteral("hi"), QStringLiteral("hello"), std::nullopt}}};
    std::optional<CompanionScreenCapture>& lastCursorCapture = turnContext.lastCursorScreenCapture;
    // Empty until the assembly sets a scale, which lets a test tell "never set" from any value.
    std::optional<std::pair<double, double>> toolScale;
    QStringList models;
    QList<ModelCall> calls;

    // The capture: each call answers these screens after captureTime (never, when it hangs); the
    // first calls may come to nothing instead.
    enum class Nothing { fails, empty, hangs };
    Screens screens;
    std::chrono::milliseconds captureTime = 30ms;
    bool captureHangs = false;
    // Indexed by the number of the capture: entry 0 decides the first call, and calls past the end
    // of the list answer normally.
    QList<Nothing> capturesComingToNothing;
    // Both a counter and the index into capturesComingToNothing, so a test that loops over such
    // cases must set it back to 0 for each one.
    int captures = 0;
    QList<bool> askedAllScreens;

    // Notes the call before it waits, so a capture that hangs or is given up still counts. The
    // outcome is chosen from the number of calls made so far, which is why that is read before the
    // increment.
    QCoro::Task<Result<Screens>> capture(bool allScreens)
    {
        const std::optional<Nothing> nothing = captures < capturesComingToNothing.size()
            ? std::optional(capturesComingToNothing.at(captures))
            : std::nullopt;
        ++captures;
        askedAllScreens.append(allScreens);
        // A hanging capture really waits 24 hours of clock time, far beyond runTurn's default
        // limit of 20 seconds, so within a test it never answers.
        const bool hangs = captureHangs || nothing == Nothing::hangs;
        co_await ClockDelay(clock, hangs ? 24h : captureTime, &context, nullptr);
        if (nothing == Nothing::fails)
            co_return Result<Screens>::failure(Error::plain("capture", 1, "no display"));
        // An empty capture is a success with no screens, unlike the failure above. The assembly
        // has to treat both as having come to nothing.
        co_return Result<Screens>::success(nothing ? Screens() : screens);
    }

    // Must be declared before assembly, which is given a reference to it, and after turnContext
    // and voice, which it uses itself.
    SpeechOutput speechOutput{{
        .clock = clock,
        .log = log.log,
        .speech = speech,
        .systemVoice = systemVoice,
        .requestAcknowledgment = [](QString, QList<ConversationTurn>, std::optional<QString>, CancelTokenPtr)
            -> QCoro::Task<Result<QString>> { co_return Result<QString>::success(QStringLiteral("On it.")); },
        .context = turnContext,
        .answersInText = [] { return false; },
        .voice = voice.voice,
    }};

    test::RecordingMeetingFlow meetings{std::make_shared<test::MeetingRecord>()};
    TurnAssembly assembly{{
        .clock = clock,
        .log = log.log,
        .console = [this](const QString& line) { console << line; },
        .captureScreens = [this](bool allScreens) { return capture(allScreens); },
        .accessToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("token"); },
        .voice = voice.voice,
        .turn = turn,
        .setToolScreenshotScale = [this](double x, double y) { toolScale = std::pair(x, y); },
        .prompts = prompts,
        .isRoastModeEnabled = [] { return false; },
        .meetings = meetings,
        .context = turnContext,
        .taskStore = taskStore,
        .setModel = [this](const QString& model) { models << model; },
        .agent = agent,
        .streamResponse = [this](QList<LabeledImage> images, QString system, QList<ConversationTurn> history,
                                 QString user, std::optional<QString> token,
                                 CancelTokenPtr) -> QCoro::Task<Result<StreamedTextReply>> {
            // The agent handler fills the same fields in the same order, so a test can compare
            // either road alike. The empty last field is the tool mode.
            calls.append({QStringLiteral("text"), labels(images), system, user, history, token, std::nullopt});
            co_return Result<StreamedTextReply>::success({QStringLiteral("Shorter."), 0.5});
        },
        .speech = speechOutput,
    }};

    static QStringList labels(const QList<LabeledImage>& images)
    {
        QStringList labels;
        for (const LabeledImage& image : images)
            labels << image.label;
        return labels;
    }

    // The traits come from RequestPhrases itself and are not set by hand, so the wording of a
    // test's transcript decides them.
    static TurnRequest request(const QString& transcript)
    {
        return TurnRequest{.transcript = transcript, .traits = RequestPhrases::traitsOf(transcript)};
    }

    // Runs the turn to its end on the clock.
    std::optional<TurnOutcome> runTurn(TurnRequest request, CancelTokenPtr cancel = CancelToken::create(),
                                       std::chrono::milliseconds limit = 20s)
    {
        // Stays empty when the turn has not ended within the limit, so the tests' ASSERT_TRUE on
        // the result also catches a turn that is stuck.
        std::optional<TurnOutcome> outcome;
        // The lambda captures nothing and takes all it needs as parameters, because its closure is
        // gone as soon as this statement ends while the coroutine may still be waiting. Parameters
        // live on in the coroutine itself.
        auto turn = [](TurnAssembly& assembly, TurnRequest request, CancelTokenPtr cancel,
                       std::optional<TurnOutcome>& outcome) -> QCoro::Task<> {
            QCoro::Task<TurnOutcome> running = assembly.run(std::move(request), std::move(cancel));
            outcome = co_await running;
        }(assembly, std::move(request), std::move(cancel), outcome);
        // A QCoro task starts at once, so the turn has already run to its first wait here. Small
        // steps that stop at the outcome leave the clock within 10 ms of the turn's end, which the
        // tests with exact times depend on; one big jump would lose that.
        for (std::chrono::milliseconds waited{0}; !outcome && waited < limit; waited += 10ms)
            clock.advance(10ms);
        return outcome;
    }
};

const QSize laptopPoints{1512, 982};
const QSize laptopPixels{1568, 1018};

} // namespace

// Two screens: both go when the request names the other screen, otherwise only the cursor screen,
// or the first when none holds the cursor; the capture is asked for the other screen only when it goes.
TEST_F(TurnFixture, ScreenKeepRule)
{
    struct Case {
        const char* transcript;
        bool secondHasCursor;
        QStringList expected;
        bool asksAllScreens;
    };
    // The label texts stay the same in all cases and only the isCursorScreen flag moves. When the
    // second screen has the cursor it is kept although its label calls it secondary, so the flag
    // decides and not the text.
    const QString first = QStringLiteral("screen 1 of 2 — cursor is here (primary focus)");
    const QString second = QStringLiteral("screen 2 of 2 — secondary screen");
    // The assembly adds the screenshot's pixel size to each label before the model sees it.
    const auto sized = [](const QString& label) {
        return label + QStringLiteral(" (image dimensions: 1568x1018 pixels)");
    };
    for (const Case& c : {Case{"what's on my other screen", false, {sized(first), sized(second)}, true},
                          Case{"what's this error", false, {sized(first)}, false},
                          Case{"what's this error", true, {sized(second)}, false}}) {
        // capture() returns both screens whatever it is asked for, so a single image in the call
        // means the assembly itself dropped the other one.
        screens = {screen(first, !c.secondHasCursor, laptopPoints, laptopPixels),
                   screen(second, c.secondHasCursor, laptopPoints, laptopPixels)};
        calls.clear();
        askedAllScreens.clear();
        ASSERT_TRUE(runTurn(request(QString::fromUtf8(c.transcript))));
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().imageLabels, c.expected) << c.transcript;
        EXPECT_EQ(askedAllScreens, QList<bool>{c.asksAllScreens}) << c.transcript;
    }
}

// Screens grabbed at the release, before the request was known, are all of them: the turn keeps
// the same ones as a capture of its own would, whether they came before it asked or after, and
// grabs nothing more.
TEST_F(TurnFixture, ScreensGrabbedAtTheReleaseServeTheTurn)
{
    // A capture takes 30 ms. With 0 ms the turn starts first and has to wait for the screens; with
    // 200 ms they have been ready for a while.
    struct Case {
        const char* transcript;
        bool secondHasCursor;
        std::chrono::milliseconds turnStartsAfter;
        QStringList expected;
    };
    const QString first = QStringLiteral("screen 1 of 2 — cursor is here (primary focus)");
    const QString second = QStringLiteral("screen 2 of 2 — secondary screen");
    const auto sized = [](const QString& label) {
        return label + QStringLiteral(" (image dimensions: 1568x1018 pixels)");
    };
    for (const Case& c : {Case{"what's on my other screen", false, 0ms, {sized(first), sized(second)}},
                          Case{"what's this error", false, 0ms, {sized(first)}},
                          Case{"what's this error", true, 200ms, {sized(second)}}}) {
        screens = {screen(first, !c.secondHasCursor, laptopPoints, laptopPixels),
                   screen(second, c.secondHasCursor, laptopPoints, laptopPixels)};
        calls.clear();
        captures = 0;
        askedAllScreens.clear();
        TurnRequest spoken = request(QString::fromUtf8(c.transcript));
        // The capture starts inside this call, before the clock moves and before the turn exists.
        // It asks for all screens because the request is not known yet.
        spoken.releaseScreens = assembly.prepareScreens();
        EXPECT_EQ(askedAllScreens, QList<bool>{true}) << "grabbed before the turn";
        clock.advance(c.turnStartsAfter);
        const std::optional<TurnOutcome> outcome = runTurn(spoken);
        ASSERT_TRUE(outcome);
        // The single capture is the one from the release; the turn made none of its own.
        EXPECT_EQ(captures, 1) << c.transcript;
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().imageLabels, c.expected) << c.transcript;
        ASSERT_TRUE(lastCursorCapture);
        // When both screens are kept, the one remembered is still the screen with the cursor.
        EXPECT_EQ(lastCursorCapture->label, c.secondHasCursor ? second : first);
    }
}

// Screens grabbed at the release that came to nothing count as the race's first attempt: the turn
// goes on with its retry, for the screens its request names.
TEST_F(TurnFixture, ReleaseScreensComingToNothingAreRetried)
{
    struct Case {
        Nothing nothing;
        std::chrono::milliseconds ended;
    };
    screens = {screen(QStringLiteral("A"), true, laptopPoints, laptopPixels)};
    // The times add up from 30 ms per capture, a pause of 500 ms before the retry and a limit of 4
    // s on a hanging attempt. A failed or empty first try ends at 30 + 500 + 30 = 560 ms, a
    // hanging one at 4000 + 500 + 30 = 4530 ms.
    for (const Case& c : {Case{Nothing::fails, 560ms}, Case{Nothing::empty, 560ms}, Case{Nothing::hangs, 4530ms}}) {
        calls.clear();
        // Without this reset the second case would start past the end of capturesComingToNothing,
        // and its first capture would succeed.
        captures = 0;
        askedAllScreens.clear();
        capturesComingToNothing = {c.nothing};
        // The cases share one clock, so each is timed from its own release.
        const std::chrono::milliseconds released = clock.monotonic();
        TurnRequest spoken = request(QStringLiteral("what's this error"));
        spoken.releaseScreens = assembly.prepareScreens();
        ASSERT_TRUE(runTurn(spoken));
        EXPECT_EQ(clock.monotonic() - released, c.ended) << int(c.nothing);
        // The first attempt was made before the request was known and asked for all screens. The
        // retry knows that "what's this error" names no other screen, so it asks for less.
        EXPECT_EQ(askedAllScreens, QList<bool>({true, false})) << int(c.nothing);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().imageLabels, QStringList{QStringLiteral("A (image dimensions: 1568x1018 pixels)")});
    }
}

TEST_F(TurnFixture, NoCursorMarkKeepsTheFirstScreen)
{
    // The two screens have different ratios, 1512/1568 against 1280/1568, so the scale checked
    // below can only come from the first one.
    screens = {screen(QStringLiteral("A"), false, laptopPoints, laptopPixels),
               screen(QStringLiteral("B"), false, {1280, 1024}, {1568, 1254})};
    const std::optional<TurnOutcome> outcome = runTurn(request(QStringLiteral("read this to me")));
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->keptScreens.size(), 1);
    EXPECT_EQ(outcome->keptScreens.first().label, QStringLiteral("A"));
    ASSERT_TRUE(lastCursorCapture);
    EXPECT_EQ(lastCursorCapture->label, QStringLiteral("A"));
    ASSERT_TRUE(toolScale);
    // The scale is points per screenshot pixel, so a position the model gives in pixels is
    // multiplied by it: 1568 px across becomes 1512 pt. The log rounds 0.96429 and 0.96464 to
    // 0.964 and 0.965.
    EXPECT_DOUBLE_EQ(toolScale->first, 1512.0 / 1568);
    EXPECT_DOUBLE_EQ(toolScale->second, 982.0 / 1018);
    EXPECT_TRUE(
        log.text().contains(QStringLiteral("1 screen(s) | cursor 1512×982 pt → 1568×1018 px (scale 0.964,0.965)")));
}

TEST_F(TurnFixture, RegionCropSkipsTheCapture)
{
    screens = {screen(QStringLiteral("A"), true, laptopPoints, laptopPixels)};
    TurnRequest withCrop = request(QStringLiteral("what does this say"));
    withCrop.regionCrop = QByteArrayLiteral("crop");
    const std::optional<TurnOutcome> outcome = runTurn(withCrop);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(captures, 0);
    // The crop goes to the model as an image but does not count as a kept screen, so the log line
    // speaks of 0 screens and no tool scale is set.
    EXPECT_TRUE(outcome->keptScreens.isEmpty());
    EXPECT_FALSE(lastCursorCapture);
    EXPECT_FALSE(toolScale);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().imageLabels, QStringList{TurnAssembly::regionCropLabel});
    EXPECT_TRUE(log.text().contains(QStringLiteral("0 screen(s) | no cursor capture")));
}

// The mode table: which road, which model, which prompt and history.
TEST_F(TurnFixture, ModeChoice)
{
    struct Case {
        const char* transcript;
        bool dictation;
        bool followUp;
        std::optional<QString> selection;
        QString road;
        QString model;
        QString routeLine;
    };
    const QString selection = QStringLiteral("This sentence is far longer than it needs to be.");
    // The same words take different roads by what comes with them. "make this shorter" edits text
    // only when there is a selection, and the dictation flag wins over that edit in the last row.
    // The follow-up flag is enough by itself: "thanks, that's good" asks for no change, yet it
    // still goes to the text road.
    const Case cases[] = {
        {"make this shorter", false, false, selection, "text", TurnAssembly::textModel,
         "IMPROVE TEXT (followUp=false)"},
        // "how do i" asks to be shown: the agent loop, teaching.
        {"how do i make this shorter", false, false, selection, "agent", TurnAssembly::agentModel,
         "NORMAL → agent-loop"},
        {"thanks, that's good", false, true, selection, "text", TurnAssembly::textModel,
         "IMPROVE TEXT (followUp=true)"},
        {"make this shorter", false, false, std::nullopt, "agent", TurnAssembly::agentModel, "NORMAL → agent-loop"},
        {"make this shorter", true, false, selection, "text", TurnAssembly::textModel,
         "DICTATION (requested via the shift+control chord)"},
    };
    for (const Case& c : cases) {
        TurnRequest turn = request(QString::fromUtf8(c.transcript));
        turn.isDictation = c.dictation;
        turn.isFollowUpImprovement = c.followUp;
        turn.selectedText = c.selection;
        calls.clear();
        models.clear();
        const std::optional<TurnOutcome> outcome = runTurn(turn);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(calls.size(), 1);
        const ModelCall& call = calls.first();
        EXPECT_EQ(call.road, c.road) << c.transcript;
        EXPECT_EQ(models, QStringList{c.model}) << c.transcript;
        // Only replies from the agent road may carry positions on the screen.
        EXPECT_EQ(outcome->usesScreenCoordinates, c.road == QStringLiteral("agent"));
        EXPECT_TRUE(log.text().contains(c.routeLine)) << c.transcript;
        // Dictation sends the words exactly as spoken and without history. The other modes put
        // further text on the lines after the transcript and bring along the companion's one
        // exchange.
        if (c.dictation) {
            EXPECT_EQ(call.userText, turn.transcript);
            EXPECT_TRUE(call.history.isEmpty());
        } else {
            EXPECT_TRUE(call.userText.startsWith(turn.transcript + QLatin1Char('\n'))) << call.userText.toStdString();
            EXPECT_EQ(call.history.size(), 1);
        }
        if (c.road == QStringLiteral("agent")) {
            EXPECT_TRUE(call.systemPrompt.startsWith(CompanionPromptTexts::companionSystemPrompt));
            // Both agent rows share the system prompt's beginning, and the tool mode tells them
            // apart: being shown how is a guided walkthrough, a plain request is a task.
            EXPECT_EQ(call.toolMode,
                      turn.transcript.startsWith(QStringLiteral("how do i")) ? YorbToolMode::guidedWalkthrough
                                                                             : YorbToolMode::agentTask);
        }
    }
}

// A follow-up spoken from a result card continues that task's history, or the companion's own
// once the task is gone.
TEST_F(TurnFixture, SavedTaskHistoryOrTheCompanionsOwn)
{
    // Two exchanges are saved with the task against one in the companion's own history, so the
    // size alone shows which was used.
    const SavedAgentTask saved =
        taskStore.recordTask(QStringLiteral("Tidy desktop"), QStringLiteral("Moved 12 files."),
                             {{QStringLiteral("tidy my desktop"), QStringLiteral("Moved 12 files."), std::nullopt},
                              {QStringLiteral("and the downloads"), QStringLiteral("Done too."), std::nullopt}});
    TurnRequest followUp = request(QStringLiteral("now sort them by date"));
    followUp.agentTaskID = saved.id;
    ASSERT_TRUE(runTurn(followUp));
    EXPECT_EQ(calls.last().history.size(), 2);

    // The request still carries the id, which no longer leads to a task. The turn must then fall
    // back to the companion's history instead of failing or going without one.
    taskStore.remove(saved.id);
    ASSERT_TRUE(runTurn(followUp));
    EXPECT_EQ(calls.last().history.size(), 1);
    EXPECT_EQ(calls.last().history.first().userTranscript, QStringLiteral("hi"));
}

TEST_F(TurnFixture, CaptureHangingTwiceGoesOnWithoutImages)
{
    captureHangs = true;
    screens = {screen(QStringLiteral("A"), true, laptopPoints, laptopPixels)};
    const std::optional<TurnOutcome> outcome = runTurn(request(QStringLiteral("what's on my screen")));
    ASSERT_TRUE(outcome);
    // Two attempts of 4 s each with the 500 ms pause between them: 4000 + 500 + 4000 = 8500 ms.
    // After that the model is asked without images.
    EXPECT_EQ(clock.monotonic(), 8500ms);
    EXPECT_EQ(captures, 2);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first().imageLabels.isEmpty());
    EXPECT_FALSE(lastCursorCapture);
    EXPECT_TRUE(log.text().contains(QStringLiteral("0 screen(s) | no cursor capture")));
}

TEST_F(TurnFixture, CancelledWhileCapturingEndsQuietly)
{
    captureHangs = true;
    CancelTokenPtr cancel = CancelToken::create();
    // Two seconds falls inside the first attempt, before its 4 s limit, so the cancel meets a
    // capture that is still waiting.
    const TimerHandle cancelling = clock.schedule(2s, &context, [cancel] { cancel->cancel(); });
    const std::optional<TurnOutcome> outcome = runTurn(request(QStringLiteral("what's on my screen")), cancel);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->endedBeforeRequest);
    // The turn ends at the moment of the cancel and does not wait for the attempt to run out.
    EXPECT_EQ(clock.monotonic(), 2s);
    EXPECT_TRUE(calls.isEmpty());
    // The model is chosen only after the capture, so a turn cancelled this early leaves the
    // setting alone.
    EXPECT_TRUE(models.isEmpty());
    EXPECT_TRUE(console.isEmpty());
    const QString text = log.text();
    for (const char* category : {"[input]", "[capture]", "[route]"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(category))) << category << "\n" << text.toStdString();
    // The turn moves the voice to processing and, when cancelled, leaves it there. Bringing it
    // back to idle is up to the caller.
    EXPECT_EQ(voice.changes, QList<CompanionVoiceState>{CompanionVoiceState::processing});
}

// The turn's end ends the capture of its release it waits for: no retry follows.
TEST_F(TurnFixture, CancelledWhileWaitingForTheReleaseScreensEndsQuietly)
{
    captureHangs = true;
    CancelTokenPtr cancel = CancelToken::create();
    const TimerHandle cancelling = clock.schedule(2s, &context, [cancel] { cancel->cancel(); });
    TurnRequest spoken = request(QStringLiteral("what's on my screen"));
    spoken.releaseScreens = assembly.prepareScreens();
    const std::optional<TurnOutcome> outcome = runTurn(spoken, cancel);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->endedBeforeRequest);
    EXPECT_EQ(clock.monotonic(), 2s);
    // By 12 s a retry would long have started, at about 4.5 s, so the count of 1 below shows that
    // the cancel ended the attempt for good.
    clock.advance(10s);
    EXPECT_EQ(captures, 1);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TurnFixture, DictationConsoleLineAndInputLog)
{
    TurnRequest dictation = request(QStringLiteral("hello team"));
    dictation.isDictation = true;
    dictation.selectedText = QStringLiteral("An unusually long selected sentence");
    dictation.focusedFieldInfo = FocusedTextInputInfo{true, QStringLiteral("Message"), std::nullopt};
    dictation.frontApplication = FrontApplication{QStringLiteral("Chat"), 42, 7, QStringLiteral("org.gnome.Fractal")};
    ASSERT_TRUE(runTurn(dictation));
    // The selection is cut to its first 20 characters on this line, which is why it stops at "long
    // se".
    EXPECT_EQ(console,
              QStringList{QStringLiteral("⌨️ Dictation: isDictationMode=true forced=true focusedIsTextInput=true "
                                         "selectedTextToImprove=An unusually long se")});
    // The input log says only whether a selection and a field were there, not what they held,
    // while the application appears by name.
    EXPECT_TRUE(log.text().contains(QStringLiteral("selectedText=yes focusedField=yes app=Chat")));
}
