/*
 * Drives the media player client over a real session bus against a fake player in the same
 * process. The fixture gives the client the fake's bus name and a fake clock, so answers arrive
 * through the event loop while time limits pass only when a test advances the clock. Tests that
 * need just the outcome use finish(); those that must act while a call is open hold it in a
 * Pending. The fake is absent from the bus until appear() is called.
 */
#include "platform/dbus/MprisPlayer.h"

#include "support/FakeClock.h"
#include "support/FakeMprisPlayer.h"
#include "support/TestDesktop.h"

#include <QDBusObjectPath>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using kolvi::test::FakeMprisPlayer;

namespace {

// A call whose result arrives while the test goes on.
template <typename T> struct Pending {
    // Shared with the coroutine that fills it, so a result that comes after this object is gone
    // still has somewhere to go. The optional is empty until then.
    std::shared_ptr<std::optional<Result<T>>> result = std::make_shared<std::optional<Result<T>>>();

    explicit Pending(QCoro::Task<Result<T>> task)
    {
        // The task and the result are parameters, not captures: parameters live in the coroutine's
        // frame, while captures would go with the temporary lambda at the end of this statement,
        // before the result has come. The returned task is dropped, as a QCoro task starts at once
        // and runs on without its handle.
        [](QCoro::Task<Result<T>> task, auto out) -> QCoro::Task<void> {
            *out = co_await std::move(task);
        }(std::move(task), result);
    }
    bool done() const { return result->has_value(); }
    // Waits (on the event loop) for the result.
    const Result<T>& get()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return done(); }, 10'000));
        return **result;
    }
};

// Returns by value on purpose: get() gives a reference into the temporary Pending's result, which
// is copied out before the temporary is destroyed.
template <typename T> Result<T> finish(QCoro::Task<Result<T>> task)
{
    return Pending<T>(std::move(task)).get();
}

struct MprisPlayerTest : ::testing::Test {
    void SetUp() override { KOLVI_REQUIRE(SessionBus); }

    // Without a launcher the client gets an empty function, so it has no means to start the
    // player. The name "Spotify" is what the error descriptions begin with.
    MprisPlayer player(MprisPlayer::Launcher launch = {})
    {
        return MprisPlayer({fake.busName(), QStringLiteral("Spotify"), std::move(launch)}, clock);
    }

    test::FakeClock clock;
    FakeMprisPlayer fake;
};

TEST_F(MprisPlayerTest, CommandsReachTheRunningPlayerOnTheirInterfaces)
{
    ASSERT_TRUE(fake.appear());
    const MprisPlayer spotify = player();
    EXPECT_EQ(finish(spotify.isRunning()), Result<bool>::success(true));
    EXPECT_TRUE(finish(spotify.raise()).isSuccess());
    EXPECT_TRUE(finish(spotify.openUri(QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC"))).isSuccess());
    EXPECT_TRUE(finish(spotify.playPause()).isSuccess());
    EXPECT_TRUE(finish(spotify.next()).isSuccess());
    EXPECT_TRUE(finish(spotify.previous()).isSuccess());
    // The full list in order, with the interface before each method. isRunning() was asked first
    // and has no entry, so it made no call that the fake records.
    EXPECT_EQ(fake.calls,
              QStringList({"org.mpris.MediaPlayer2.Raise", "org.mpris.MediaPlayer2.Player.OpenUri",
                           "org.mpris.MediaPlayer2.Player.PlayPause", "org.mpris.MediaPlayer2.Player.Next",
                           "org.mpris.MediaPlayer2.Player.Previous"}));
    EXPECT_EQ(fake.openedUris, QStringList{"spotify:track:4uLU6hMCjMI75M1A2tKUQC"});
}

TEST_F(MprisPlayerTest, ReadsThePlaybackStatusAndTheCurrentTrack)
{
    ASSERT_TRUE(fake.appear());
    fake.playbackStatus = QStringLiteral("Paused");
    // The track id is sent as a D-Bus object path and must come out as plain text. The length is
    // in microseconds, so 337'000'000 is 337 seconds. The track number has no counterpart in the
    // expected value and has to be passed over.
    fake.metadata = {
        {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC"))},
        {"xesam:title", "Blue in Green"},
        {"xesam:artist", QStringList{"Miles Davis", "Bill Evans"}},
        {"xesam:album", "Kind of Blue"},
        {"mpris:artUrl", "https://i.scdn.co/image/ab67616d"},
        {"mpris:length", qlonglong(337'000'000)},
        {"xesam:trackNumber", 3},
    };
    const MprisPlayer spotify = player();
    EXPECT_EQ(finish(spotify.playbackStatus()), Result<QString>::success(QStringLiteral("Paused")));

    const Result<MprisMetadata> metadata = finish(spotify.metadata());
    ASSERT_TRUE(metadata.isSuccess());
    const MprisMetadata expected{
        "/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC", "Blue in Green", {"Miles Davis", "Bill Evans"}, "Kind of Blue",
        "https://i.scdn.co/image/ab67616d",          337'000'000};
    EXPECT_EQ(metadata.value(), expected);

    // Nothing playing: an empty map leaves every member empty.
    fake.metadata = {};
    EXPECT_EQ(finish(spotify.metadata()), Result<MprisMetadata>::success({}));
}

TEST_F(MprisPlayerTest, APlayerThatIsNotRunningIsReportedAsSuch)
{
    // The fake has not appeared, so nobody owns the bus name. The clock isn't advanced either: the
    // failure must come from the missing name, not from a time limit.
    const MprisPlayer spotify = player();
    EXPECT_EQ(finish(spotify.isRunning()), Result<bool>::success(false));
    const Result<void> opened = finish(spotify.openUri(QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC")));
    ASSERT_TRUE(opened.isFailure());
    EXPECT_EQ(opened.error().code, MprisPlayer::notRunning);
    EXPECT_EQ(opened.error().description, QStringLiteral("Spotify isn't running."));
    EXPECT_TRUE(finish(spotify.playbackStatus()).isFailure());
}

TEST_F(MprisPlayerTest, AHungPlayerTimesOutOnTheClock)
{
    ASSERT_TRUE(fake.appear());
    fake.hangs = true;
    const MprisPlayer spotify = player();
    // Held as Pending because finish() would wait on the event loop while nobody moves the clock.
    Pending<void> opening(spotify.openUri(QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC")));
    // Once the fake has seen the call, the request is surely out before time moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.calls.isEmpty(); }, 10'000));
    // The limit is 3000 ms: at 2999 the call must still be open, even after pending events have
    // run, and the last millisecond ends it.
    clock.advance(2999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(opening.done());
    clock.advance(1ms);
    // Checked without running the event loop, so the result has to be there by the time advance()
    // returns.
    ASSERT_TRUE(opening.done());
    const Result<void>& result = opening.get();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, MprisPlayer::timedOut);
    EXPECT_EQ(result.error().description, QStringLiteral("Spotify didn't answer in time."));
}

TEST_F(MprisPlayerTest, APlayerErrorIsARefusalWithItsMessage)
{
    ASSERT_TRUE(fake.appear());
    fake.failWith = QStringLiteral("org.mpris.MediaPlayer2.Error.Unsupported");
    const Result<void> result = finish(player().next());
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, MprisPlayer::refused);
    // The client's own sentence comes first and the message of the D-Bus error follows it.
    EXPECT_EQ(result.error().description, QStringLiteral("Spotify refused the request. The player said no."));
}

TEST_F(MprisPlayerTest, StartingLaunchesOnlyAnAbsentPlayerAndWaitsForIt)
{
    int launches = 0;
    // Stands for starting the program: it puts the fake on the bus and reports whether that
    // worked, so start() finds the player once the launcher has run.
    const MprisPlayer spotify = player([&] {
        ++launches;
        return fake.appear();
    });
    EXPECT_TRUE(finish(spotify.start()).isSuccess());
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(finish(spotify.isRunning()), Result<bool>::success(true));

    // Already running: nothing is launched.
    EXPECT_TRUE(finish(spotify.start()).isSuccess());
    EXPECT_EQ(launches, 1);
}

TEST_F(MprisPlayerTest, StartingGivesUpWhenThePlayerNeverAppears)
{
    struct Case {
        const char* name;
        // False is a launcher that runs and reports failure; both cases must end in the same
        // error.
        std::optional<bool> launched; // none: no launcher at all
    };
    for (const Case& c : {Case{"the launch failed", false}, Case{"no launcher", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        MprisPlayer::Launcher launch;
        if (c.launched)
            launch = [launched = *c.launched] { return launched; };
        const Result<void> result = finish(player(launch).start());
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, MprisPlayer::notStarted);
        EXPECT_EQ(result.error().description, QStringLiteral("Spotify isn't running and couldn't be started."));
    }

    // Launched, but it never shows up on the bus: the wait is bounded.
    bool launched = false;
    // The assignment both notes that the launcher ran and returns true, so start() takes the
    // launch as done and goes on to wait.
    const MprisPlayer spotify = player([&] { return launched = true; });
    Pending<void> starting(spotify.start());
    // Time may move only after the launch, or the advance could pass before the wait for the
    // player has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched; }, 10'000));
    // This wait is bounded at 10000 ms, longer than the 3000 ms for a call: still open at 9999,
    // over with one more.
    clock.advance(9999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(starting.done());
    clock.advance(1ms);
    ASSERT_TRUE(starting.done());
    EXPECT_EQ(starting.get().error().code, MprisPlayer::notStarted);
}

} // namespace
