// A meeting from its start to its saved record, with a fake transcriber, pill and voice and the
// real model client against the fake proxy on loopback.
#include "companion/meetings/MeetingTranscriptionFlow.h"
#include "companion/FakeKnowledge.h"
#include "companion/FakeSpeechParts.h"
#include "llm/ClaudeAPI.h"
#include "meetings/MeetingTranscriptionError.h"
#include "meetings/SavedMeeting.h"
#include "platform/ClockDelay.h"
#include "support/FakeClock.h"
#include "support/FakeModelProxy.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using Flow = MeetingTranscriptionFlow;

namespace {

// A fresh random id goes into each segment, so two calls with the same text give different
// segments. Tests that compare segments therefore reuse those held in `recording` instead of
// building them again.
MeetingSegment segment(MeetingSpeaker speaker, const QString& text, double offset)
{
    return {QUuid::createUuid(), speaker, text, offset};
}

// Builds a model reply in the line format the flow's summary is read from: a title, a summary, two
// actions and `facts` numbered REMEMBER lines counted from 1. For example, summaryText(1, "")
// leaves nothing after "SUMMARY: " but still carries both actions and "fact 1".
QString summaryText(int facts, const QString& summary = QStringLiteral("We agreed to ship."))
{
    QString text =
        QStringLiteral("TITLE: Launch sync\nSUMMARY: %1\nACTION: send the deck\nACTION: book the room\n").arg(summary);
    for (int fact = 1; fact <= facts; ++fact)
        text += QStringLiteral("REMEMBER: fact %1\n").arg(fact);
    return text;
}

// The flow's collaborators are lambdas that write to plain members, so a test arranges a case by
// setting a member before it acts and checks the outcome by reading others. Spoken lines, the
// transcriber's start and the token wait run on the fake clock, while the summary request makes a
// real trip over loopback.
class MeetingTranscriptionFlowTest : public ::testing::Test {
public:
    MeetingTranscriptionFlowTest()
    {
        // Five facts by default, more than the three the flow stores, so the limit shows in an
        // ordinary run.
        proxy.setShortReply(test::FakeModelProxy::messageReply(summaryText(5)));
        // The times are fixed here, a minute apart, and do not follow the fake clock as it moves.
        // A saved meeting with these times must have taken them from the recording.
        recording = YorbMeetingTranscriber::Recording{
            {segment(MeetingSpeaker::you, "hi all", 1), segment(MeetingSpeaker::others, "hello", 2)},
            clock.now(),
            clock.now().addSecs(60),
        };
        flow = std::make_unique<Flow>(Flow::Collaborators{
            .clock = clock,
            .log = testLog.log,
            .transcriber =
                {
                    [this](CancelTokenPtr cancel) -> QCoro::Task<Result<>> {
                        // Counted before the wait, so a test can tell that the start is under way
                        // and not yet done.
                        ++starts;
                        // This half second is the window in which a test can end the meeting while
                        // the transcriber is still starting.
                        co_await ClockDelay(clock, 500ms, &context, nullptr);
                        // Read after the wait, so a cancel that arrives during the half second is
                        // noticed.
                        startCancelled = cancel->isCancelled();
                        co_return startCancelled ? Result<>::cancelled() : startResult;
                    },
                    [this]() -> QCoro::Task<std::optional<YorbMeetingTranscriber::Recording>> {
                        ++stops;
                        // A copy is handed out, so `recording` stays intact for later comparisons
                        // and for another meeting in the same test.
                        std::optional<YorbMeetingTranscriber::Recording> result = recording;
                        co_return result;
                    },
                    [this] { return heard; },
                    [this] { return elapsed; },
                },
            .pill =
                {
                    [this](std::function<void()> onStop) {
                        pillShown = true;
                        pillStop = std::move(onStop);
                    },
                    [this] { pillShown = false; },
                    [this](double seconds) { pillElapsed = seconds; },
                },
            .isSupported = [] { return true; },
            .speak = [this](QString line) -> QCoro::Task<> {
                // Noted before the wait, so `spoken` holds a line from the moment it begins, not
                // when it ends.
                spoken.append(line);
                // Every line takes a second to say.
                co_await ClockDelay(clock, 1s, &context, nullptr);
            },
            .voice = voice.voice,
            .setTranscribingMeeting = [this](bool transcribing) { isTranscribing = transcribing; },
            .cancelCurrentTurn = [this] { ++turnsCancelled; },
            .accessToken = [this]() -> QCoro::Task<std::optional<QString>> {
                // With no delay set, the token comes back without needing the clock to move. A
                // delay holds a stopping meeting at the point just before its summary is
                // requested.
                if (tokenDelay > 0ms)
                    co_await ClockDelay(clock, tokenDelay, &context, nullptr);
                co_return token;
            },
            .summarize =
                [this](QString transcript, std::optional<QString> bearer, CancelTokenPtr cancel) {
                    return api.summarizeMeeting(std::move(transcript), std::move(bearer), std::move(cancel));
                },
            .saveMeeting = [this](const SavedMeeting& meeting) { saved.append(meeting); },
            .memory = memory,
        });
    }

    // Starts a meeting and lets its start line and the transcriber's start run.
    void startMeeting()
    {
        // The 1500 ms are one second for the start line and then 500 ms for the transcriber's
        // start, which follows it. A shorter advance would leave the phase at starting.
        flow->startMeetingTranscription();
        clock.advance(1500ms);
    }

    // Stops the meeting and runs the clock until its last line has been said.
    bool stopMeeting()
    {
        flow->stopMeetingTranscription();
        // Two kinds of time must pass here: qWaitFor turns the real event loop so the loopback
        // reply can arrive, and each poll moves the fake clock 10 ms so the token and the spoken
        // line can finish. The limit is 30 real seconds, and false means the flow never became
        // idle. How far the fake clock has moved afterwards depends on the number of polls.
        return QTest::qWaitFor(
            [&] {
                clock.advance(10ms);
                return flow->phase() == Flow::Phase::idle;
            },
            30'000);
    }

    QStringList chatBodies() const
    {
        QStringList bodies;
        for (const auto& request : proxy.shortRequests())
            bodies.append(QString::fromUtf8(request.body));
        return bodies;
    }

    // Comes before the log, the model client and the voice record because they are built from it.
    test::FakeClock clock;
    QObject context;
    test::TestLog testLog{clock};
    test::FakeModelProxy proxy;
    // The address is read from the proxy, which must therefore be declared above. The client's own
    // source here yields no token, so the bearer a test sees in a request came through the flow's
    // accessToken.
    ClaudeAPI api{proxy.baseUrl().toString() + QStringLiteral("/chat"), QStringLiteral("claude-sonnet-5"),
                  ClaudeAPIEnvironment{[]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &clock,
                                       [](const QString&) {}, [](const QString&) {}, nullptr}};
    QList<SavedMeeting> saved;
    FakeKnowledge memory;

    int starts = 0;
    int stops = 0;
    Result<> startResult = Result<>::success();
    // Holds the outcome of the latest start, since each start overwrites it.
    bool startCancelled = false;
    // Without a value it plays a meeting in which nothing was caught.
    std::optional<YorbMeetingTranscriber::Recording> recording;
    // What has been recognized while the meeting runs, kept apart from `recording` so a test can
    // tell which of the two was saved.
    QList<MeetingSegment> heard;
    double elapsed = 0;
    bool pillShown = false;
    std::function<void()> pillStop;
    double pillElapsed = 0;
    QStringList spoken;
    test::VoiceStateRecord voice{clock, CompanionVoiceState::idle};
    bool isTranscribing = false;
    int turnsCancelled = 0;
    std::optional<QString> token = QStringLiteral("session-token");
    std::chrono::milliseconds tokenDelay{0};
    // Declared last so that it is destroyed first, while the members its collaborators refer to
    // are still alive. Some tests finish with a meeting still running or stopping.
    std::unique_ptr<Flow> flow;
};

TEST_F(MeetingTranscriptionFlowTest, AStartSpeaksThenRecordsAndTheStopSavesTheModelsSummary)
{
    QList<Flow::Phase> phases;
    // Connected before the start so the step to starting is caught too. The slot reads phase()
    // during the signal, so the new phase must already be in place when the signal goes out.
    QObject::connect(flow.get(), &MeetingFlow::phaseChanged, &context, [&] { phases.append(flow->phase()); });
    startMeeting();
    EXPECT_EQ(flow->phase(), Flow::Phase::running);
    EXPECT_TRUE(isTranscribing);
    EXPECT_TRUE(pillShown);
    EXPECT_EQ(spoken, QStringList{Flow::startLine});
    EXPECT_EQ(voice.changes, (QList{CompanionVoiceState::responding, CompanionVoiceState::idle}));
    // The pill shows 0:00 until the first tick, then the transcriber's time.
    elapsed = 12.5;
    EXPECT_EQ(pillElapsed, 0);
    clock.advance(1s);
    EXPECT_EQ(pillElapsed, 12.5);

    ASSERT_TRUE(stopMeeting());
    EXPECT_FALSE(isTranscribing);
    EXPECT_FALSE(pillShown);
    ASSERT_EQ(chatBodies().size(), 1);
    // The body is raw JSON, so the line break between the two segments appears as a backslash
    // followed by n.
    EXPECT_TRUE(chatBodies().first().contains(QStringLiteral("You: hi all\\nOthers: hello")));
    EXPECT_EQ(proxy.shortRequests().first().header("Authorization"), "Bearer session-token");
    ASSERT_EQ(saved.size(), 1);
    const SavedMeeting& meeting = saved.first();
    EXPECT_EQ(meeting.title, "Launch sync");
    EXPECT_EQ(meeting.summary, "We agreed to ship.");
    ASSERT_TRUE(meeting.actionItems.has_value());
    ASSERT_EQ(meeting.actionItems->size(), 2);
    EXPECT_EQ(meeting.actionItems->at(0).text, "send the deck");
    EXPECT_FALSE(meeting.actionItems->at(0).isDone);
    EXPECT_EQ(meeting.segments, recording->segments);
    EXPECT_EQ(meeting.startedAt, recording->startedAt);
    EXPECT_EQ(meeting.endedAt, recording->endedAt);
    // Three of the five facts, in order, of no application.
    ASSERT_EQ(memory.facts.size(), 3);
    EXPECT_EQ(memory.facts.at(2), (FakeKnowledge::Fact{"fact 3", std::nullopt}));
    EXPECT_EQ(spoken.last(), "here's the gist. We agreed to ship.");
    // The first two changes belong to the start line. The closing line adds no responding state of
    // its own: the stop goes from processing straight to idle.
    EXPECT_EQ(voice.changes.mid(2), (QList{CompanionVoiceState::processing, CompanionVoiceState::idle}));
    EXPECT_EQ(phases, (QList{Flow::Phase::starting, Flow::Phase::running, Flow::Phase::stopping, Flow::Phase::idle}));
}

// The cases run one after another on the same flow, so they also show that a new meeting can start
// once the last one is idle. With an empty summary the title, actions and fact are still kept,
// while a missing or failed reply falls back to the title "Meeting" and no actions.
TEST_F(MeetingTranscriptionFlowTest, WhatTheStopSavesAndSaysFollowsWhatCameBack)
{
    struct Case {
        const char* name;
        std::function<void(MeetingTranscriptionFlowTest&)> arrange;
        QString title;
        QString summary;
        qsizetype actionItems;
        qsizetype facts;
        QString line;
        const char* logged;
    };
    const QList<Case> cases{
        {"empty summary",
         [](auto& t) { t.proxy.setShortReply(test::FakeModelProxy::messageReply(summaryText(1, ""))); }, "Launch sync",
         "", 2, 1, Flow::savedLine, nullptr},
        {"no token", [](auto& t) { t.token.reset(); }, "Meeting", "", 0, 0, Flow::savedLine, nullptr},
        {"proxy fails", [](auto& t) { t.proxy.setShortReply(test::FakeModelProxy::failure(500)); }, "Meeting", "", 0, 0,
         Flow::savedLine, "meeting summary failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults go back before arrange() runs, because arrange() overrides some of them.
        // `spoken` and the proxy's requests are left to grow, so the checks read the last line and
        // a total at the end.
        saved.clear();
        memory.facts.clear();
        proxy.setShortReply(test::FakeModelProxy::messageReply(summaryText(5)));
        token = QStringLiteral("session-token");
        c.arrange(*this);
        startMeeting();
        ASSERT_TRUE(stopMeeting());
        ASSERT_EQ(saved.size(), 1);
        const SavedMeeting& meeting = saved.first();
        EXPECT_EQ(meeting.title, c.title);
        EXPECT_EQ(meeting.summary, c.summary);
        // The fallback record also carries a list, though an empty one. The check must come first,
        // as reading the size through an empty optional is undefined.
        ASSERT_TRUE(meeting.actionItems.has_value());
        EXPECT_EQ(meeting.actionItems->size(), c.actionItems);
        EXPECT_EQ(meeting.segments, recording->segments);
        EXPECT_EQ(memory.facts.size(), c.facts);
        EXPECT_EQ(spoken.last(), c.line);
        if (c.logged) {
            EXPECT_TRUE(testLog.text().contains(QLatin1String(c.logged)));
        }
    }
    // No token: nothing was sent.
    EXPECT_EQ(chatBodies().size(), 2);
}

TEST_F(MeetingTranscriptionFlowTest, NothingCaughtSavesNothingAndSaysSo)
{
    recording.reset();
    startMeeting();
    ASSERT_TRUE(stopMeeting());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(proxy.shortRequests().isEmpty());
    EXPECT_EQ(spoken.last(), Flow::nothingCaughtLine);
    // The voice state is left as the start left it.
    EXPECT_EQ(voice.changes.last(), CompanionVoiceState::idle);
    EXPECT_EQ(voice.changes.size(), 2);
}

TEST_F(MeetingTranscriptionFlowTest, AFailedStartApologizesWithTheReasonAndShowsNoPill)
{
    startResult = Result<>::failure(MeetingTranscriptionError::speechModelUnavailableError());
    flow->startMeetingTranscription();
    // Three seconds cover the start line (1 s), the failing start (0.5 s) and the apology (1 s),
    // 2.5 s in all.
    clock.advance(3s);
    EXPECT_EQ(spoken.last(),
              "actually, i couldn't start transcribing — the on-device speech model isn't "
              "available for your language");
    EXPECT_TRUE(testLog.text().contains("meeting start failed: the on-device speech model"));
    EXPECT_FALSE(isTranscribing);
    EXPECT_FALSE(pillShown);
    EXPECT_EQ(flow->phase(), Flow::Phase::idle);
    EXPECT_EQ(voice.changes.last(), CompanionVoiceState::idle);
}

TEST_F(MeetingTranscriptionFlowTest, OneMeetingAtATime)
{
    // Two quick starts: the transcriber starts once.
    flow->startMeetingTranscription();
    flow->startMeetingTranscription();
    // A stop while the start line plays waits for the start, then ends the meeting.
    flow->stopMeetingTranscription();
    EXPECT_EQ(flow->phase(), Flow::Phase::starting);
    // The same wait as in stopMeeting() but without its stop: the one asked for during the start
    // line must be enough to end the meeting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(10ms);
            return flow->phase() == Flow::Phase::idle;
        },
        30'000));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(spoken.count(Flow::startLine), 1);

    // A stop with no meeting, and a second start while one runs, change nothing.
    flow->stopMeetingTranscription();
    EXPECT_EQ(stops, 1);
    startMeeting();
    const QStringList said = spoken;
    flow->startMeetingTranscription();
    EXPECT_EQ(spoken, said);
    EXPECT_EQ(starts, 2);
}

TEST_F(MeetingTranscriptionFlowTest, ThePillsStopButtonStopsTheMeeting)
{
    startMeeting();
    ASSERT_TRUE(pillStop);
    pillStop();
    // The clock has not moved since the press, so the flag, the pill and the phase change within
    // the call itself.
    EXPECT_FALSE(isTranscribing);
    EXPECT_FALSE(pillShown);
    EXPECT_EQ(flow->phase(), Flow::Phase::stopping);
}

// Ends a meeting at once in three phases in turn: running, stopping and starting. The source of
// the saved segments differs: `heard` while running, the returned recording while stopping, and
// nothing while starting.
TEST_F(MeetingTranscriptionFlowTest, EndingAtOnceSavesWhatWasHeardAndSaysNothingMore)
{
    // Running: what was recognized so far is saved at once.
    startMeeting();
    // Just the first of the two segments, so a save taken from `recording` would fail the
    // comparison below.
    heard = recording->segments.mid(0, 1);
    clock.advance(30s);
    flow->endMeetingNow();
    EXPECT_EQ(flow->phase(), Flow::Phase::idle);
    EXPECT_FALSE(isTranscribing);
    EXPECT_FALSE(pillShown);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().title, "Meeting");
    EXPECT_EQ(saved.first().segments, heard);
    // The end is the moment of the call, 31.5 s after the start (1.5 + 30), and not the
    // recording's own end at 60 s.
    EXPECT_EQ(saved.first().endedAt, clock.now());

    // Stopping, before the summary is asked for: the whole transcript is saved at once, and only once.
    saved.clear();
    // Keeps the stop waiting for its token, so the end below falls after the recording came back
    // and before the summary is requested.
    tokenDelay = 1s;
    startMeeting();
    flow->stopMeetingTranscription();
    flow->endMeetingNow();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().title, "Meeting");
    EXPECT_EQ(saved.first().segments, recording->segments);
    const QStringList saidBefore = spoken;
    // Carries the abandoned stop well past its one-second token wait. It must not go on to save
    // again, send a request, speak or store facts.
    clock.advance(5s);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_TRUE(proxy.shortRequests().isEmpty());
    EXPECT_EQ(spoken, saidBefore);
    EXPECT_TRUE(memory.facts.isEmpty());

    // Starting, with the transcriber's start under way: it hears of the end and records nothing.
    saved.clear();
    const int stopsBefore = stops;
    flow->startMeetingTranscription();
    // One second of start line plus 200 ms of the transcriber's 500 ms, so the end lands inside
    // the start.
    clock.advance(1200ms);
    ASSERT_EQ(starts, 3);
    flow->endMeetingNow();
    EXPECT_EQ(flow->phase(), Flow::Phase::idle);
    // Lets the remaining 300 ms run out, after which the transcriber reads its cancel token.
    clock.advance(1s);
    EXPECT_TRUE(startCancelled);
    EXPECT_FALSE(isTranscribing);
    EXPECT_FALSE(pillShown);
    EXPECT_EQ(stops, stopsBefore);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(MeetingTranscriptionFlowTest, TheTranscriptSentForTheSummaryIsCappedButKeptWhole)
{
    // The text alone is exactly as long as the limit. The "You: " before it makes the transcript 5
    // characters too long, 150005 against 150000, so the cut is tested right at its edge.
    const QString longText(Flow::summaryTranscriptLimit, QLatin1Char('a'));
    recording->segments = {segment(MeetingSpeaker::you, longText, 1)};
    startMeeting();
    ASSERT_TRUE(stopMeeting());
    ASSERT_EQ(proxy.shortRequests().size(), 1);
    EXPECT_FALSE(QString::fromUtf8(proxy.shortRequests().first().body).contains("You: " + longText));
    // The cut keeps the beginning of the transcript, speaker name included.
    EXPECT_TRUE(QString::fromUtf8(proxy.shortRequests().first().body).contains("You: " + longText.left(100)));
    EXPECT_TRUE(testLog.text().contains("meeting transcript cut to 150000 characters"));
    EXPECT_EQ(saved.first().segments.first().text, longText);
}

// Lines are joined by a break with none after the last, and no segments give an empty text.
TEST(MeetingTranscript, OneLinePerSegmentNamedBySpeaker)
{
    EXPECT_EQ(
        Flow::transcriptText({segment(MeetingSpeaker::you, "hi all", 1), segment(MeetingSpeaker::others, "hello", 2)}),
        "You: hi all\nOthers: hello");
    EXPECT_EQ(Flow::transcriptText({}), "");
}

} // namespace
