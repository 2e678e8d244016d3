/*
 * Drives ScreenCaptureRace on a fake clock and checks which screens a turn gets and at what
 * moment. A test fills ScriptedCapture with timed answers, race() hands its capture() to the race
 * as a callback and writes the outcome into a RaceRun, and the test moves the clock and reads that
 * record. The script has to be set before the race starts, because an attempt takes its entry when
 * it begins.
 */
#include "companion/FakeSpeechParts.h"

#include "companion/turn/ScreenCaptureRace.h"

#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;
using namespace std::chrono_literals;

namespace {

using Screens = QList<CompanionScreenCapture>;

CompanionScreenCapture screen(int widthInPixels, int heightInPixels)
{
    CompanionScreenCapture capture;
    capture.imageData = QByteArrayLiteral("jpeg");
    capture.screenshotWidthInPixels = widthInPixels;
    capture.screenshotHeightInPixels = heightInPixels;
    return capture;
}

// A capture that answers each attempt from a script after the attempt's time; an attempt without
// a script entry never answers.
struct ScriptedCapture {
    struct Attempt {
        std::chrono::milliseconds time;
        Result<Screens> result;
    };
    explicit ScriptedCapture(FakeClock& clock) : clock(clock) { }

    FakeClock& clock;
    QList<Attempt> script;
    int attempts = 0;
    QObject context;

    QCoro::Task<Result<Screens>> capture()
    {
        const int index = attempts++;
        const Attempt attempt = index < script.size() ? script.at(index) : Attempt{24h, Result<Screens>::success({})};
        // No cancel token goes into the delay, so a scripted capture does not stop when the turn
        // is cancelled; the race has to end without its answer.
        co_await ClockDelay(clock, attempt.time, &context, nullptr);
        co_return attempt.result;
    }
};

struct RaceRun {
    // Stays unset until the race ends, which tells a race still running from one that ended with
    // an empty list.
    std::optional<Screens> screens;
    std::chrono::milliseconds endedAt{-1};
};

QCoro::Task<> race(ScreenCaptureRace& race, ScriptedCapture& capture, CancelTokenPtr cancel, FakeClock& clock,
                   RaceRun& run)
{
    QCoro::Task<Screens> capturing =
        race.captureScreensForTurn([&capture] { return capture.capture(); }, std::move(cancel));
    run.screens = co_await capturing;
    run.endedAt = clock.monotonic();
}

struct RaceFixture : ::testing::Test {
    FakeClock clock;
    ScriptedCapture capture{clock};
    ScreenCaptureRace captureRace{clock};
    CancelTokenPtr cancel = CancelToken::create();
    RaceRun run;

    // The local task is dropped on return, but a QCoro coroutine runs on without its Task and
    // fills run later.
    void start() { auto task = race(captureRace, capture, cancel, clock, run); }
};

} // namespace

TEST_F(RaceFixture, CaptureHangingTwiceGivesNoScreensAfterEightAndAHalfSeconds)
{
    start();
    runFor(clock, 8490ms);
    EXPECT_FALSE(run.screens);
    runFor(clock, 20ms);
    ASSERT_TRUE(run.screens);
    EXPECT_TRUE(run.screens->isEmpty());
    EXPECT_EQ(run.endedAt, 8500ms);
    EXPECT_EQ(capture.attempts, 2);
}

// A quick failure, an error or a capture without pixels ends the attempt at once; the second
// attempt half a second later gives the answer.
TEST_F(RaceFixture, EmptyFirstAttemptIsRetriedAfterHalfASecond)
{
    const Screens good{screen(1568, 980)};
    for (const Result<Screens>& first :
         {Result<Screens>::success({}), Result<Screens>::failure(Error::plain("capture", 1, "no display")),
          Result<Screens>::success({screen(0, 0)})}) {
        RaceRun attempt;
        // attempts is also the index into the script, so without the reset the second case would
        // start past the script's end and hang.
        capture.attempts = 0;
        capture.script = {{20ms, first}, {30ms, Result<Screens>::success(good)}};
        // The clock runs on from case to case, so the end is measured from here: 20 ms for the
        // first attempt, 500 ms of pause and 30 ms for the second make 550 ms.
        const std::chrono::milliseconds started = clock.monotonic();
        auto task = race(captureRace, capture, cancel, clock, attempt);
        runFor(clock, 1s);
        ASSERT_TRUE(attempt.screens);
        EXPECT_EQ(attempt.screens->size(), 1);
        EXPECT_EQ(attempt.endedAt - started, 550ms);
        EXPECT_EQ(capture.attempts, 2);
    }
}

TEST_F(RaceFixture, FirstGoodCaptureEndsTheRace)
{
    capture.script = {{40ms, Result<Screens>::success({screen(1568, 980), screen(1568, 1254)})}};
    start();
    runFor(clock, 100ms);
    ASSERT_TRUE(run.screens);
    EXPECT_EQ(run.screens->size(), 2);
    EXPECT_EQ(run.endedAt, 40ms);
    EXPECT_EQ(capture.attempts, 1);
}

TEST_F(RaceFixture, CancelEndsTheRaceAtOnce)
{
    start();
    runFor(clock, 1s);
    cancel->cancel();
    ASSERT_TRUE(run.screens);
    EXPECT_TRUE(run.screens->isEmpty());
    EXPECT_EQ(run.endedAt, 1s);
    // Longer than the 8.5 s a race with two hanging attempts takes, so a second attempt begun
    // after the cancel would show in the count.
    runFor(clock, 10s);
    EXPECT_EQ(capture.attempts, 1);
}
