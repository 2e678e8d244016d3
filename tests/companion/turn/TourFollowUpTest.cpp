/*
 * Checks the follow-up that runs after the user clicks a tour step: it takes fresh screenshots,
 * asks the model what comes next, and turns the reply into pointer stops, a history entry and
 * speech. FollowUpRig connects TourFollowUp and a SpeechOutput to recording fakes over one clock;
 * the two share the speech, the voice state and the turn context. A test sets the screens and the
 * reply, calls run() once, and reads what was recorded. With the rig's times the capture comes at
 * 0.4 s and the answer at 1.4 s, and the tests that cancel or replace the turn do so around those
 * two moments.
 */
#include "companion/FakeSpeechParts.h"

#include "companion/FakePointing.h"
#include "companion/FakeTurnControl.h"
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TourFollowUp.h"

#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;
using namespace std::chrono_literals;

namespace {

// A 768×480 screenshot of a 1512×945 screen at the global origin, the pointer's screen.
CompanionScreenCapture smallCapture()
{
    // Both axes scale by the same factor, 1512 / 768 = 945 / 480 = 1.96875, so screenshot pixels
    // map to screen points without distortion.
    CompanionScreenCapture capture;
    capture.imageData = QByteArray("jpeg");
    capture.label = QStringLiteral("screen1");
    capture.isCursorScreen = true;
    capture.displayWidthInPoints = 1512;
    capture.displayHeightInPoints = 945;
    capture.displayFrame = QRectF(0, 0, 1512, 945);
    capture.screenshotWidthInPixels = 768;
    capture.screenshotHeightInPixels = 480;
    return capture;
}

struct ModelRequest {
    QList<LabeledImage> images;
    QString systemPrompt;
    QList<ConversationTurn> history;
    QString userText;
};

// The follow-up with a model, screens, speech and a pointer that record what they are asked.
struct FollowUpRig {
    FakeClock clock;
    TestLog log{clock};
    FakeSpeech speech{clock};
    FakeSystemVoice systemVoice;
    QObject context;

    Result<QList<CompanionScreenCapture>> screens = Result<QList<CompanionScreenCapture>>::success({smallCapture()});
    Result<StreamedTextReply> reply = Result<StreamedTextReply>::success({});
    std::chrono::milliseconds modelTime = 1s;
    std::optional<std::chrono::milliseconds> capturedAt;
    QList<int> captureSizes;
    QList<ModelRequest> requests;
    TurnContext turnContext{
        .conversationHistory = {{QStringLiteral("where is save"), QStringLiteral("Top left."), std::nullopt}}};
    // This reference and the two below point into the rig's own members, and the callbacks further
    // down hold this, so a rig must stay where it was built and not be copied or moved.
    QList<ConversationTurn>& history = turnContext.conversationHistory;
    RecordingPointing pointing;
    int& clears = pointing.clears;
    QList<QList<PointingStep>>& tours = pointing.tours;
    QStringList turnCalls;
    FakeTurnControl turn{turnCalls};
    VoiceStateRecord voice{clock, CompanionVoiceState::idle};
    std::chrono::milliseconds start = clock.monotonic();

    QCoro::Task<Result<QList<CompanionScreenCapture>>> capture(int maxDimension)
    {
        captureSizes << maxDimension;
        capturedAt = clock.monotonic() - start;
        co_return screens;
    }

    QCoro::Task<Result<StreamedTextReply>> answer(ModelRequest request, CancelTokenPtr cancel)
    {
        // Recorded before the wait, so a request cancelled while the model is thinking still
        // counts as asked.
        requests << std::move(request);
        ClockDelay thinking(clock, modelTime, &context, cancel);
        co_await thinking;
        if (cancel->isCancelled())
            co_return Result<StreamedTextReply>::cancelled();
        co_return reply;
    }

    // The acknowledgment callback here returns cancelled at once, so it supplies no text that
    // could mix with the follow-up's sentence in speech.spoken.
    SpeechOutput output{{
        .clock = clock,
        .log = log.log,
        .speech = speech,
        .systemVoice = systemVoice,
        .requestAcknowledgment = [](QString, QList<ConversationTurn>, std::optional<QString>, CancelTokenPtr)
            -> QCoro::Task<Result<QString>> { co_return Result<QString>::cancelled(); },
        .context = turnContext,
        .answersInText = [] { return false; },
        .voice = voice.voice,
    }};

    TourFollowUp followUp{{
        .clock = clock,
        .log = log.log,
        .accessToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("access"); },
        .captureScreens = [this](int maxDimension) { return capture(maxDimension); },
        .streamResponse =
            [this](QList<LabeledImage> images, QString systemPrompt, QList<ConversationTurn> turns, QString userText,
                   std::optional<QString>, CancelTokenPtr cancel) {
                return answer({std::move(images), std::move(systemPrompt), std::move(turns), std::move(userText)},
                              std::move(cancel));
            },
        .context = turnContext,
        .pointing = pointing,
        .speech = speech,
        .speechOutput = output,
        .turn = turn,
        .voice = voice.voice,
    }};

    CancelTokenPtr cancel = CancelToken::create();
    // Not reset after a run, so a second run() on the same rig would leave its loop without moving
    // the clock; a new case needs a new rig.
    bool finished = false;

    QCoro::Task<> follow()
    {
        QCoro::Task<> following = followUp.continueTourAfterClick(cancel);
        co_await following;
        finished = true;
    }

    // Runs the follow-up to its end, calling during at each step of the clock.
    void run(const std::function<void()>& during = {})
    {
        QCoro::Task<> running = follow();
        // At most 3000 steps of 10 ms, 30 s on the fake clock, so a follow-up that does not end
        // fails the assertion below instead of looping for ever.
        for (int step = 0; step < 3000 && !finished; ++step) {
            clock.advance(10ms);
            if (during)
                during();
        }
        // A failed ASSERT leaves run() but not the test that called it, so the checks after the
        // call still run.
        ASSERT_TRUE(finished);
    }

    QStringList historyReplies() const
    {
        QStringList replies;
        for (const ConversationTurn& turn : history)
            replies << turn.userTranscript + QStringLiteral(" → ") + turn.assistantResponse;
        return replies;
    }
};

// Has the form historyReplies() gives to the exchange seeded in the rig's turnContext; the two
// have to change together.
const QString earlier = QStringLiteral("where is save → Top left.");
const QString asked = TourFollowUp::userText + QStringLiteral(" → ");

} // namespace

// The request: 0.4 s after the click, screenshots of at most 768 pixels, the stored companion
// prompt without any context block, the history and the fixed words of the user.
TEST(TourFollowUp, AsksTheModelForTheNextStepWithSmallFreshScreenshots)
{
    FollowUpRig f;
    f.reply =
        Result<StreamedTextReply>::success({QStringLiteral("Now Export. [POINT:100,50:File] [POINT:768,480:Export]")});
    f.run();
    EXPECT_EQ(f.captureSizes, QList<int>{768});
    EXPECT_EQ(f.capturedAt, std::optional(400ms));
    ASSERT_EQ(f.requests.size(), 1);
    // Spelled out here, while the expected histories are built from TourFollowUp::userText and
    // would follow a changed constant unnoticed.
    EXPECT_EQ(f.requests[0].userText, QStringLiteral("ok, done — what's next?"));
    EXPECT_EQ(f.requests[0].systemPrompt, CompanionPromptTexts::companionSystemPrompt);
    // The one entry is the seeded exchange: the new question travels in userText and is not part
    // of the history sent with it.
    EXPECT_EQ(f.requests[0].history.size(), 1);
    ASSERT_EQ(f.requests[0].images.size(), 1);
    EXPECT_EQ(f.requests[0].images[0].label, QStringLiteral("screen1 (image dimensions: 768x480 pixels)"));

    ASSERT_EQ(f.tours.size(), 1);
    ASSERT_EQ(f.tours[0].size(), 2);
    EXPECT_EQ(f.tours[0][0].bubbleLabel, QStringLiteral("1 of 2: File"));
    EXPECT_EQ(f.tours[0][1].bubbleLabel, QStringLiteral("2 of 2: Export"));
    // The tag's pixel (768, 480) is the bottom right corner. x becomes 768 × 1.96875 = 1512; y is
    // counted up from the lower edge, so it becomes 945 − 480 × 1.96875 = 0.
    EXPECT_EQ(f.tours[0][1].screenLocation, QPointF(1512, 0));
}

TEST(TourFollowUp, EachOutcomeOfTheFollowUp)
{
    using enum CompanionVoiceState;
    using Screens = Result<QList<CompanionScreenCapture>>;
    using Reply = Result<StreamedTextReply>;
    const Reply failed = Reply::failure(Error::plain("ClaudeAPI", 500, "API Error (500): overloaded"));
    struct Case {
        const char* name;
        Screens screens;
        Reply reply;
        bool speechFails;
        bool otherSpeechPlays;
        bool asksModel;
        // The number of stops in the new tour: 0 still expects one tour, with an empty list of
        // steps, while -1 expects none.
        int stops;
        QStringList history;
        QStringList spoken;
        QStringList systemVoice;
        QList<CompanionVoiceState> voiceStates;
    };
    // Where the screens, the request or the reply text is missing, the history keeps just the
    // earlier exchange, so no question is stored without its answer. A reply with text is stored
    // without its POINT tags, even when it is not spoken.
    const Case cases[] = {
        {"a reply that points is spoken",
         Screens::success({smallCapture()}),
         Reply::success({QStringLiteral("Click Export. [POINT:10,10:Export]")}),
         false,
         false,
         true,
         1,
         {earlier, asked + "Click Export."},
         {"Click Export."},
         {},
         {responding, idle}},
        {"a reply without POINT clears the pointer and is spoken",
         Screens::success({smallCapture()}),
         Reply::success({QStringLiteral("All done.")}),
         false,
         false,
         true,
         0,
         {earlier, asked + "All done."},
         {"All done."},
         {},
         {responding, idle}},
        {"no screens",
         Screens::failure(Error::plain("capture", 1, "no display")),
         Reply::success({"x"}),
         false,
         false,
         false,
         -1,
         {earlier},
         {},
         {},
         {}},
        {"a failed request", Screens::success({smallCapture()}), failed, false, false, true, -1, {earlier}, {}, {}, {}},
        {"an empty reply",
         Screens::success({smallCapture()}),
         Reply::success({QString()}),
         false,
         false,
         true,
         -1,
         {earlier},
         {},
         {},
         {}},
        {"a reply while other speech plays stands unspoken",
         Screens::success({smallCapture()}),
         Reply::success({QStringLiteral("Next, Save. [POINT:1,1]")}),
         false,
         true,
         true,
         1,
         {earlier, asked + "Next, Save."},
         {"earlier answer"},
         {},
         {idle}},
        {"failed speech falls back to the system voice",
         Screens::success({smallCapture()}),
         Reply::success({QStringLiteral("Next, Save.")}),
         true,
         false,
         true,
         0,
         {earlier, asked + "Next, Save."},
         {},
         {"Next, Save."},
         {responding, idle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowUpRig f;
        f.screens = c.screens;
        f.reply = c.reply;
        f.speech.fails = c.speechFails;
        // Three seconds keep the other speech playing past the reply at 1.4 s (0.4 s to the
        // capture plus 1 s for the model); a length under that would leave the speaker free and
        // the case would no longer test an occupied one.
        f.speech.seconds = 3;
        if (c.otherSpeechPlays) {
            QCoro::Task<Result<>> other = f.speech.speak(QStringLiteral("earlier answer"), nullptr);
            // preset leaves no entry in voice.changes, which is why this case lists idle alone.
            f.voice.preset(responding);
        }
        f.run();
        EXPECT_EQ(f.requests.size(), c.asksModel ? 1 : 0);
        // -1: the pointer is only taken away, no new tour starts.
        EXPECT_EQ(f.clears, 1);
        EXPECT_EQ(f.tours.size(), c.stops < 0 ? 0 : 1);
        // The EXPECT above does not stop the test when it fails, so the index into tours is
        // guarded here.
        if (c.stops >= 0 && !f.tours.isEmpty()) {
            EXPECT_EQ(f.tours[0].size(), c.stops);
        }
        EXPECT_EQ(f.historyReplies(), c.history);
        EXPECT_EQ(f.speech.spoken, c.spoken);
        EXPECT_EQ(f.systemVoice.spoken, c.systemVoice);
        EXPECT_EQ(f.voice.changes, c.voiceStates);
    }
}

// A newer turn has taken over while the model answered: the tour and the history stand, but the
// voice state is the newer turn's.
TEST(TourFollowUp, ASupersededFollowUpLeavesTheVoiceStateAlone)
{
    FollowUpRig f;
    f.reply = Result<StreamedTextReply>::success({QStringLiteral("Now Save. [POINT:10,10:Save]")});
    f.voice.preset(CompanionVoiceState::processing);
    // The first step that finds a request comes at about 0.4 s, so the turn is taken over a second
    // before the answer arrives.
    f.run([&f] {
        if (!f.requests.isEmpty())
            f.turn.isCurrent = false;
    });
    EXPECT_EQ(f.tours.size(), 1);
    EXPECT_EQ(f.historyReplies(), (QStringList{earlier, asked + "Now Save."}));
    EXPECT_TRUE(f.voice.changes.isEmpty());
    EXPECT_EQ(f.voice.state(), CompanionVoiceState::processing);
}

// Cancelled like any turn, at any point: nothing of it shows, is kept or is said.
TEST(TourFollowUp, ACancelledFollowUpEndsWithoutATrace)
{
    // 200 ms falls in the wait before the capture at 400 ms; 900 ms falls while the model is
    // thinking, between 0.4 s and 1.4 s.
    for (const std::chrono::milliseconds at : {200ms, 900ms}) {
        SCOPED_TRACE(at.count());
        FollowUpRig f;
        f.reply = Result<StreamedTextReply>::success({QStringLiteral("Now Save. [POINT:10,10:Save]")});
        f.run([&f, at] {
            if (f.clock.monotonic() - f.start >= at)
                f.cancel->cancel();
        });
        EXPECT_EQ(f.requests.size(), at < 400ms ? 0 : 1);
        // A follow-up that fails clears the pointer once; a cancelled one has to leave it alone,
        // even when its request was already sent.
        EXPECT_EQ(f.clears, 0);
        EXPECT_TRUE(f.tours.isEmpty());
        EXPECT_EQ(f.history.size(), 1);
        EXPECT_TRUE(f.speech.spoken.isEmpty());
        EXPECT_TRUE(f.voice.changes.isEmpty());
    }
}
