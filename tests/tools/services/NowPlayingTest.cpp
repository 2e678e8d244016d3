#include "tools/services/SpotifyNowPlayingManager.h"

#include "support/FakeClock.h"
#include "support/FakeMprisPlayer.h"
#include "support/TestDesktop.h"

#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kolvi::test {
namespace {

using Track = SpotifyNowPlayingManager::NowPlayingTrack;

const QString playbackStatusCall = QStringLiteral("org.freedesktop.DBus.Properties.Get");
const QString playPauseCall = QStringLiteral("org.mpris.MediaPlayer2.Player.PlayPause");

QVariantMap metadata(const QString& title, const QStringList& artists, const QString& artUrl)
{
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/com/spotify/track/1"))},
            {QStringLiteral("xesam:title"), title},
            {QStringLiteral("xesam:artist"), artists},
            {QStringLiteral("xesam:album"), QStringLiteral("Blue Train")},
            {QStringLiteral("mpris:artUrl"), artUrl}};
}

class NowPlayingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(SessionBus);
        ASSERT_TRUE(fake.appear());
        fake.metadata = metadata(QStringLiteral("Moment's Notice"), {QStringLiteral("John Coltrane")},
                                 QStringLiteral("https://i.scdn.example/image/ab67"));
    }

    bool showsTrack(const std::optional<Track>& expected)
    {
        return QTest::qWaitFor([&] { return manager.currentTrack() == expected; }, 10000);
    }
    bool received(qsizetype count)
    {
        return QTest::qWaitFor([&] { return fake.calls.size() >= count; }, 10000);
    }

    FakeClock clock;
    FakeMprisPlayer fake;
    // Calls wait long enough for a poll to meet several ticks of the clock while the player hangs.
    SpotifyNowPlayingManager manager{
        MprisPlayer({fake.busName(), QStringLiteral("Spotify"), {}, std::chrono::milliseconds(10s)}, clock), clock};
};

TEST_F(NowPlayingTest, TheTrackComesFromThePlayersOwnFields)
{
    const Track playing{QStringLiteral("Moment's Notice"), QStringLiteral("John Coltrane"),
                        QStringLiteral("Blue Train"), QStringLiteral("https://i.scdn.example/image/ab67"), true};
    manager.refreshNowPlaying();
    ASSERT_TRUE(showsTrack(playing));

    struct Case {
        const char* name;
        QString status;
        QVariantMap metadata;
        std::optional<Track> expected;
    };
    const QString twoLines = QStringLiteral("Side A\nSide B");
    const QStringList duo{QStringLiteral("Ella"), QStringLiteral("Louis")};
    const QList<Case> cases{
        {"paused", QStringLiteral("Paused"), metadata(twoLines, duo, QString()),
         Track{twoLines, QStringLiteral("Ella, Louis"), QStringLiteral("Blue Train"), QString(), false}},
        {"local artwork is not handed on", QStringLiteral("Playing"),
         metadata(twoLines, duo, "file:///home/a/cover.png"),
         Track{twoLines, QStringLiteral("Ella, Louis"), QStringLiteral("Blue Train"), QString(), true}},
        {"stopped", QStringLiteral("Stopped"), fake.metadata, std::nullopt},
        {"back again", QStringLiteral("Playing"), fake.metadata, playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.playbackStatus = c.status;
        fake.metadata = c.metadata;
        manager.refreshNowPlaying();
        EXPECT_TRUE(showsTrack(c.expected));
    }

    // A player that quits leaves nothing to show.
    fake.disappear();
    manager.refreshNowPlaying();
    EXPECT_TRUE(showsTrack(std::nullopt));
}

TEST_F(NowPlayingTest, TheButtonsReachThePlayerAndTheTrackIsFetchedAtOnce)
{
    manager.refreshNowPlaying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.currentTrack() && manager.currentTrack()->isPlaying; }, 10000));
    fake.calls.clear();

    // The player pauses on the button; the panel learns it without waiting for a poll.
    fake.playbackStatus = QStringLiteral("Paused");
    manager.togglePlayPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.currentTrack() && !manager.currentTrack()->isPlaying; }, 10000));
    EXPECT_EQ(fake.calls.value(0), playPauseCall);
    EXPECT_EQ(fake.calls.mid(1), (QStringList{playbackStatusCall, playbackStatusCall}));
    EXPECT_EQ(clock.monotonic(), 0ms);

    const QList<std::pair<void (SpotifyNowPlayingManager::*)(), QString>> buttons{
        {&SpotifyNowPlayingManager::nextTrack, QStringLiteral("org.mpris.MediaPlayer2.Player.Next")},
        {&SpotifyNowPlayingManager::previousTrack, QStringLiteral("org.mpris.MediaPlayer2.Player.Previous")},
        {&SpotifyNowPlayingManager::openSpotify, QStringLiteral("org.mpris.MediaPlayer2.Raise")},
    };
    for (const auto& [button, call] : buttons) {
        fake.calls.clear();
        (manager.*button)();
        ASSERT_TRUE(received(3));
        EXPECT_EQ(fake.calls.first(), call);
    }
}

TEST_F(NowPlayingTest, ThePlayerIsAskedOnlyWhilePolling)
{
    manager.startPolling();
    manager.startPolling();
    EXPECT_TRUE(manager.isPolling());
    ASSERT_TRUE(received(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.hasTrack(); }, 10000));

    clock.advance(SpotifyNowPlayingManager::pollIntervalSeconds);
    ASSERT_TRUE(received(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 1; }, 10000)) << "the poll has ended";
    EXPECT_EQ(fake.calls.size(), 4) << "one timer, however often polling is started";

    manager.stopPolling();
    EXPECT_FALSE(manager.isPolling());
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(30s);
    EXPECT_TRUE(manager.hasTrack()) << "the last track stays while the panel is hidden";
}

TEST_F(NowPlayingTest, AStuckPlayerIsNotAskedAgainUntilItsCallHasTimedOut)
{
    fake.hangs = true;
    manager.startPolling();
    ASSERT_TRUE(received(1));
    // Ticks come and go while the question is unanswered.
    for (int second = 1; second < 10; ++second)
        clock.advance(1s);
    clock.advance(1s); // the call times out
    fake.hangs = false;
    clock.advance(2s); // the next tick asks again
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.hasTrack(); }, 10000));
    // Questions from piled-up polls would have reached the player before the answered one.
    EXPECT_EQ(fake.calls, (QStringList{playbackStatusCall, playbackStatusCall, playbackStatusCall}));
}

} // namespace
} // namespace kolvi::test
