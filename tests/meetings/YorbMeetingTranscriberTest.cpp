/*
 * Drives the transcriber without sound, speech model or real time: fake captures hand it audio
 * blocks, a fake engine gives out the words a test arranges, and a fake clock decides offsets and
 * time limits. A typical test starts a meeting, pushes blocks through an open capture and waits in
 * the event loop for the segment before it moves the clock or stops. The fakes' states are shared
 * with the fixture, so they can still be read after the streams have closed. Further tests cover
 * overlapping, cancelled and failing starts, slow recognizers and the program's own voice.
 */
#include "MeetingFakes.h"

#include "core/YorbDebugLog.h"
#include "meetings/MeetingTranscriptionError.h"
#include "meetings/YorbMeetingTranscriber.h"
#include "speech/output/OwnSpeech.h"
#include "support/FakeClock.h"
#include "support/FinishTask.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using test::FakeCapture;
using test::FakeSide;

namespace {

// A tenth of a second of 16 kHz mono 16-bit audio.
AudioBuffer tenthOfASecond()
{
    // 3200 bytes are 1600 samples of two bytes; the byte counts checked below are multiples of
    // this.
    return AudioBuffer::fromInt16(QByteArray(3200, '\x01'), 16000, 1);
}

class MeetingTranscriberTest : public ::testing::Test {
protected:
    // The engine gets the locales and sides the fixture holds at this moment, so a test that
    // changes them has to do so before this call.
    std::unique_ptr<YorbMeetingTranscriber> makeTranscriber(qsizetype backlogBytes = 0)
    {
        YorbMeetingTranscriber::Dependencies d;
        d.engine = std::make_unique<test::FakeEngine>(locales, std::vector{you, others});
        // Runs when the transcriber asks for a capture and reads the fixture's capture states only
        // then. It counts first, so that onCaptureMade already sees the number of the capture
        // being made.
        d.makeCapture = [this](MeetingSpeaker speaker) -> std::unique_ptr<AudioCapture> {
            ++capturesMade;
            if (onCaptureMade)
                onCaptureMade();
            return std::make_unique<FakeCapture>(speaker == MeetingSpeaker::you ? youCapture : othersCapture);
        };
        // Plain pointers to fixture members: they stay valid because the tests hold the
        // transcriber as a local, which goes before the fixture does.
        d.ownSpeech = &ownSpeech;
        d.clock = &clock;
        d.log = &log;
        d.currentLocale = [] { return QLocale(QStringLiteral("en_US")); };
        d.preferredLanguages = [] { return QStringList{QStringLiteral("en-US")}; };
        d.backlogBytes = backlogBytes;
        return std::make_unique<YorbMeetingTranscriber>(std::move(d));
    }

    // Calls the capture's handler directly on the test's thread. A failed assertion in here leaves
    // only this function, not the test that called it.
    static void push(FakeCapture::State& capture, int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i) {
            ASSERT_TRUE(capture.handler) << "the capture is not open";
            capture.handler(tenthOfASecond());
        }
    }

    QStringList logLines()
    {
        // Flushed first, so that lines logged up to now are in the file before it is read.
        log.flush();
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    }

    bool logHas(const QString& text)
    {
        const QStringList lines = logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
    }

    static QStringList texts(const QList<MeetingSegment>& segments)
    {
        QStringList all;
        for (const MeetingSegment& segment : segments)
            all << rawValue(segment.speaker) + QStringLiteral(": ") + segment.text;
        return all;
    }

    // The order matters: log's initializer uses logFolder and clock, so both must be declared, and
    // thus built, before it.
    QTemporaryDir logFolder;
    test::FakeClock clock;
    YorbDebugLog log{logFolder.path(), clock};
    OwnSpeech ownSpeech;
    QList<QLocale> locales{QLocale(QStringLiteral("en_US"))};
    std::shared_ptr<FakeSide> you = std::make_shared<FakeSide>();
    std::shared_ptr<FakeSide> others = std::make_shared<FakeSide>();
    std::shared_ptr<FakeCapture::State> youCapture = std::make_shared<FakeCapture::State>();
    std::shared_ptr<FakeCapture::State> othersCapture = std::make_shared<FakeCapture::State>();
    int capturesMade = 0;
    std::function<void()> onCaptureMade;
};

} // namespace

TEST_F(MeetingTranscriberTest, TranscribesBothSidesAndHandsOverTheSortedMeetingAtStop)
{
    auto transcriber = makeTranscriber();
    const QDateTime startedAt = clock.now();
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    EXPECT_TRUE(transcriber->isRecording());
    EXPECT_TRUE(youCapture->open);
    EXPECT_TRUE(othersCapture->open);
    EXPECT_TRUE(logHas(QStringLiteral("meeting locale resolved → en-US")));
    EXPECT_TRUE(logHas(QStringLiteral("meeting transcription started")));

    clock.advance(3s);
    EXPECT_DOUBLE_EQ(transcriber->elapsed(), 3.0);
    // The words are arranged before the block is pushed, and the clock stands still until the
    // segment has arrived, so its offset is exactly 3.
    others->say(QStringLiteral("welcome everyone"));
    push(*othersCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcriber->segments().size() == 1; }, 5000));
    EXPECT_DOUBLE_EQ(transcriber->segments()[0].offset, 3.0);

    clock.advance(2s);
    you->say(QStringLiteral("thanks for having me"));
    push(*youCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcriber->segments().size() == 2; }, 5000));

    // The utterance still open when the meeting stops is recognized before the stop ends.
    others->sayAtFinish(QStringLiteral("shall we begin"));
    clock.advance(1s);
    const auto recording = test::finish(transcriber->stop());
    ASSERT_TRUE(recording);
    EXPECT_EQ(texts(recording->segments),
              (QStringList{QStringLiteral("others: welcome everyone"), QStringLiteral("you: thanks for having me"),
                           QStringLiteral("others: shall we begin")}));
    // 3 + 2 + 1 seconds: words that come out while stopping get the time of the stop.
    EXPECT_EQ(recording->segments[2].offset, 6.0);
    EXPECT_EQ(recording->startedAt, startedAt);
    EXPECT_EQ(recording->endedAt, startedAt.addSecs(6));
    EXPECT_EQ(transcriber->segments(), recording->segments);
    EXPECT_FALSE(transcriber->isRecording());
    EXPECT_EQ(transcriber->elapsed(), 0.0);
    EXPECT_FALSE(youCapture->open);
    EXPECT_FALSE(othersCapture->open);
    EXPECT_TRUE(logHas(QStringLiteral("meeting transcription stopped (3 segments)")));

    // The next meeting starts from an empty transcript.
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    EXPECT_TRUE(transcriber->segments().isEmpty());
    test::finish(transcriber->stop());
}

TEST_F(MeetingTranscriberTest, StartWhileRecordingAndStopWhileIdleChangeNothing)
{
    auto transcriber = makeTranscriber();
    EXPECT_FALSE(test::finish(transcriber->stop()));
    EXPECT_FALSE(transcriber->isRecording());

    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    you->say(QStringLiteral("first words"));
    push(*youCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcriber->segments().size() == 1; }, 5000));
    clock.advance(2s);

    // Succeeds without opening a new meeting: the captures stay at one per side, the segment is
    // kept and the time still counts from the first start.
    EXPECT_TRUE(test::finish(transcriber->start()).isSuccess());
    EXPECT_EQ(capturesMade, 2);
    EXPECT_EQ(youCapture->starts, 1);
    EXPECT_EQ(transcriber->segments().size(), 1);
    EXPECT_DOUBLE_EQ(transcriber->elapsed(), 2.0);
    EXPECT_TRUE(transcriber->isRecording());
    test::finish(transcriber->stop());
}

TEST_F(MeetingTranscriberTest, AMeetingWithNothingRecognizedGivesNothing)
{
    auto transcriber = makeTranscriber();
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    // Audio alone makes no recording: without recognized text stop gives an empty optional, though
    // it ends the meeting and logs it as usual.
    push(*youCapture, 3);
    push(*othersCapture, 3);
    EXPECT_FALSE(test::finish(transcriber->stop()));
    EXPECT_TRUE(transcriber->segments().isEmpty());
    EXPECT_FALSE(transcriber->isRecording());
    EXPECT_TRUE(logHas(QStringLiteral("meeting transcription stopped (0 segments)")));
}

TEST_F(MeetingTranscriberTest, OwnVoiceIsKeptOutOfOthersUntilShortlyAfterItEnds)
{
    auto transcriber = makeTranscriber();
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    QObject reply;
    ownSpeech.setSounding(&reply, true);
    // These five are dropped because the voice is sounding; the microphone's block gets through,
    // as the gate is on the others' side.
    push(*othersCapture, 5);
    push(*youCapture, 1);
    ownSpeech.setSounding(&reply, false);
    push(*othersCapture, 5); // still within the tail
    // The tail lasts 300 ms: blocks at 0 and 299 ms are dropped, the two at 300 ms pass. That
    // gives others 2 × 3200 = 6400 bytes, and you its single block of 3200.
    clock.advance(299ms);
    push(*othersCapture, 5);
    clock.advance(1ms);
    push(*othersCapture, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return you->receivedBytes() == 3200 && others->receivedBytes() == 6400; }, 5000));

    // A voice that goes away while speaking doesn't leave the gate closed.
    {
        // Destroyed while still marked as sounding, which has to count as the end of the voice.
        // Once 300 ms have passed, one more block gets through and makes 9600.
        QObject systemVoice;
        ownSpeech.setSounding(&systemVoice, true);
    }
    clock.advance(300ms);
    push(*othersCapture, 1);
    test::finish(transcriber->stop());
    EXPECT_EQ(others->receivedBytes(), 9600);
}

TEST_F(MeetingTranscriberTest, ARecognizerFallingBehindLosesTheOldestAudioOnly)
{
    // One second of 16 kHz mono 16-bit audio, which is ten blocks of 3200 bytes.
    const qsizetype oneSecond = 32000;
    auto transcriber = makeTranscriber(oneSecond);
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    others->hold();
    push(*othersCapture, 1);
    // The first block must be inside the recognizer, and so out of the backlog, before more is
    // pushed; otherwise it would count against the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return others->isWaitingInside(); }, 5000));
    // 30 blocks are 96000 bytes for a backlog of 32000, so the oldest 20 go and the newest 10
    // stay. With the block already inside, the recognizer receives 3200 + 32000 = 35200 bytes.
    push(*othersCapture, 30); // three seconds while the recognizer is stuck on the first block
    ASSERT_TRUE(QTest::qWaitFor([&] { return logHas(QStringLiteral("meeting audio (others) dropped")); }, 5000));
    others->release();
    test::finish(transcriber->stop());
    EXPECT_EQ(others->receivedBytes(), 3200 + oneSecond);
    const QStringList lines = logLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const QString& line) { return line.contains(QStringLiteral("audio (others) dropped")); }),
        1)
        << "one line for one time of falling behind";
}

TEST_F(MeetingTranscriberTest, StopGoesOnWithWhatWasHeardWhenARecognizerDoesNotFinish)
{
    auto transcriber = makeTranscriber();
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    you->say(QStringLiteral("before the stop"));
    push(*youCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcriber->segments().size() == 1; }, 5000));
    others->hold();
    others->sayAtFinish(QStringLiteral("too late"));

    // The outer optional tells whether stop has returned, the inner one whether it gave a
    // recording.
    std::optional<std::optional<YorbMeetingTranscriber::Recording>> stopped;
    // A named lambda: the coroutine refers to its captures until it ends.
    const auto stop = [&]() -> QCoro::Task<> { stopped = co_await transcriber->stop(); };
    QCoro::Task<> stopping = stop();
    // The clock may move only once the time limit is waiting on it; time that passed before
    // wouldn't count toward the 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return others->isWaitingInside() && clock.pendingCount() > 0; }, 5000));
    // One second short of the limit stop must still be waiting; the next second reaches 15 and
    // ends it.
    clock.advance(14s);
    EXPECT_FALSE(stopped);
    clock.advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.has_value(); }, 5000));
    ASSERT_TRUE(*stopped);
    EXPECT_EQ(texts((*stopped)->segments), QStringList{QStringLiteral("you: before the stop")});
    EXPECT_TRUE(logHas(QStringLiteral("didn't finish within 15 s")));

    // What the late recognizer says afterwards belongs to no meeting.
    others->release();
    // One round of the event loop lets late words arrive if they are going to; without it the
    // check below would prove little.
    QTest::qWait(0);
    EXPECT_EQ(texts(transcriber->segments()), QStringList{QStringLiteral("you: before the stop")});
}

TEST_F(MeetingTranscriberTest, ANewMeetingWaitsForTheLastOnesRecognizersToFinish)
{
    auto transcriber = makeTranscriber();
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    you->say(QStringLiteral("first meeting"));
    push(*youCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcriber->segments().size() == 1; }, 5000));

    // The first meeting's stop (a sign-out's, which nobody waits for) is still finishing its
    // recognizers when the next meeting is asked for.
    others->hold();
    std::optional<std::optional<YorbMeetingTranscriber::Recording>> firstStopped;
    std::optional<Result<>> secondStarted;
    const auto stopFirst = [&]() -> QCoro::Task<> { firstStopped = co_await transcriber->stop(); };
    const auto startSecond = [&]() -> QCoro::Task<> { secondStarted = co_await transcriber->start(); };
    QCoro::Task<> stopping = stopFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return others->isWaitingInside(); }, 5000));
    // Runs at once as far as its first wait, which is for the old meeting, so the captures stay at
    // the first meeting's two and its segments can still be read.
    QCoro::Task<> starting = startSecond();
    EXPECT_EQ(capturesMade, 2) << "nothing of the new meeting is opened before the old one has finished";
    EXPECT_EQ(texts(transcriber->segments()), QStringList{QStringLiteral("you: first meeting")});

    // Well within the 15-second limit, so it is the release that ends the first stop. The second
    // meeting starts at this time, which makes its later offset 2.0 and not 3.0.
    clock.advance(1s);
    others->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStopped && secondStarted; }, 5000));
    ASSERT_TRUE(*firstStopped);
    EXPECT_EQ(texts((*firstStopped)->segments), QStringList{QStringLiteral("you: first meeting")});
    ASSERT_TRUE(secondStarted->isSuccess());
    EXPECT_TRUE(transcriber->isRecording());
    EXPECT_TRUE(transcriber->segments().isEmpty());

    // The second meeting keeps what it hears, and its stop ends it and closes the microphone.
    clock.advance(2s);
    you->say(QStringLiteral("second meeting"));
    push(*youCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcriber->segments().size() == 1; }, 5000));
    EXPECT_DOUBLE_EQ(transcriber->segments()[0].offset, 2.0);
    const auto second = test::finish(transcriber->stop());
    ASSERT_TRUE(second);
    EXPECT_EQ(texts(second->segments), QStringList{QStringLiteral("you: second meeting")});
    EXPECT_FALSE(transcriber->isRecording());
    EXPECT_FALSE(youCapture->open);
    EXPECT_FALSE(othersCapture->open);

    // And a third meeting starts as any other.
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    EXPECT_EQ(capturesMade, 6);
    EXPECT_TRUE(youCapture->open && othersCapture->open);
    test::finish(transcriber->stop());
}

TEST_F(MeetingTranscriberTest, AStartCancelledBeforeItRecordsClosesWhatItOpened)
{
    auto transcriber = makeTranscriber();
    const CancelTokenPtr cancel = CancelToken::create();
    // Cancelled (a sign-out) once the start is under way, with both feeds built.
    onCaptureMade = [&] {
        // The count reaches 2 while the others' capture is being made, so the token is cancelled
        // from inside start itself.
        if (capturesMade == 2)
            cancel->cancel();
    };
    const Result<> started = test::finish(transcriber->start(cancel));
    // The hook refers to the local token, which is gone when the test returns, while the fixture's
    // member lives on.
    onCaptureMade = nullptr;
    EXPECT_TRUE(started.isCancelled());
    // The microphone really was opened, so finding it closed below shows that the cancelled start
    // cleaned up after itself.
    EXPECT_EQ(youCapture->starts, 1);
    EXPECT_FALSE(transcriber->isRecording());
    EXPECT_FALSE(youCapture->open) << "no microphone left recording";
    EXPECT_FALSE(othersCapture->open);
    EXPECT_FALSE(test::finish(transcriber->stop()));

    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess()) << "the next start is not held up";
    EXPECT_TRUE(youCapture->open && othersCapture->open);
    test::finish(transcriber->stop());
}

TEST_F(MeetingTranscriberTest, AStartThatFailsClosesWhatItOpened)
{
    // capturesTried tells whether the microphone gets opened before the failure; a missing or
    // unloadable model ends the start earlier than that.
    struct FailureCase {
        const char* name;
        std::function<void()> arrange;
        Error expected;
        bool capturesTried;
    };
    const Error noMonitor = Error::plain(QStringLiteral("PulseAudio"), 5, QStringLiteral("No such entity"));
    const std::vector<FailureCase> cases{
        {"second_stream_fails", [&] { othersCapture->failure = noMonitor; }, noMonitor, true},
        {"no_model_installed", [this] { locales.clear(); }, MeetingTranscriptionError::speechModelUnavailableError(),
         false},
        {"model_fails_to_load", [this] { others->failLoading(); },
         MeetingTranscriptionError::speechModelUnavailableError(), false},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        // Fresh states for each case, set before arrange, which changes them through the members,
        // and before makeTranscriber, which passes them on.
        youCapture = std::make_shared<FakeCapture::State>();
        othersCapture = std::make_shared<FakeCapture::State>();
        you = std::make_shared<FakeSide>();
        others = std::make_shared<FakeSide>();
        locales = {QLocale(QStringLiteral("en_US"))};
        failure.arrange();
        auto transcriber = makeTranscriber();

        const Result<> started = test::finish(transcriber->start());
        ASSERT_TRUE(started.isFailure());
        EXPECT_EQ(started.error(), failure.expected);
        EXPECT_EQ(youCapture->starts, failure.capturesTried ? 1 : 0);
        EXPECT_FALSE(youCapture->open) << "no microphone left recording";
        EXPECT_FALSE(othersCapture->open);
        EXPECT_FALSE(transcriber->isRecording());
        EXPECT_TRUE(transcriber->segments().isEmpty());
        EXPECT_EQ(transcriber->elapsed(), 0.0);
        EXPECT_FALSE(test::finish(transcriber->stop()));

        // Nothing of the failed start stands in the way of the next one.
        if (failure.capturesTried) {
            // The same transcriber is started again with only the stream's failure taken away.
            othersCapture->failure.reset();
            EXPECT_TRUE(test::finish(transcriber->start()).isSuccess());
            EXPECT_TRUE(youCapture->open && othersCapture->open);
            test::finish(transcriber->stop());
        }
    }
}

TEST_F(MeetingTranscriberTest, DestroyingARecordingTranscriberClosesBothStreams)
{
    auto transcriber = makeTranscriber();
    ASSERT_TRUE(test::finish(transcriber->start()).isSuccess());
    // A recognizer held inside a block can't end, so destruction must not wait for it: the release
    // comes only after the reset.
    others->hold();
    push(*othersCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return others->isWaitingInside(); }, 5000));
    transcriber.reset();
    EXPECT_FALSE(youCapture->open);
    EXPECT_FALSE(othersCapture->open);
    others->release();
}
