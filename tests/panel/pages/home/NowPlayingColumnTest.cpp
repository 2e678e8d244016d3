/*
 * Checks the home page's now-playing column against a fake MPRIS player reached over the session
 * bus, with a hand-driven clock. A test edits the player's fields, asks the manager to refresh,
 * then runs the event loop until the manager or the column shows the answer. What moves with time
 * is tested by advancing the clock, not by sleeping. The wave behind the equalizer bars is checked
 * apart from the column, as a function of time.
 */
#include "panel/pages/home/NowPlayingColumn.h"
#include "panel/pages/home/EqualizerBars.h"
#include "support/FakeClock.h"
#include "support/FakeMprisPlayer.h"
#include "support/TestDesktop.h"
#include "tools/services/SpotifyNowPlayingManager.h"
#include "ui/PlainButton.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kolvi::test {
namespace {

class NowPlayingColumnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(SessionBus);
        player.metadata = {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/track/1"))},
                           {QStringLiteral("xesam:title"), QStringLiteral("Moment's Notice")},
                           {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("John Coltrane")}}};
        column.show();
    }

    // Until the column shows what the player said.
    bool fetched(bool track)
    {
        // The answer comes back through the event loop, so the wait keeps it turning for up to 10
        // seconds. A state that already matches returns at once.
        nowPlaying.refreshNowPlaying();
        return QTest::qWaitFor([&] { return nowPlaying.hasTrack() == track; }, 10000);
    }

    // Declaration order matters: the manager takes the player's bus name and the clock, and the
    // column takes the manager, so they are built in that order and destroyed in reverse.
    FakeClock clock;
    FakeMprisPlayer player;
    SpotifyNowPlayingManager nowPlaying{
        MprisPlayer({player.busName(), QStringLiteral("Spotify"), {}, std::chrono::milliseconds(10s)}, clock), clock};
    QWidget* events = new QWidget;
    NowPlayingColumn column{nowPlaying, events, clock};
};

TEST_F(NowPlayingColumnTest, WithoutATrackOnlyTheEventsShowAndWithOneThePlayerAndTheHairlineComeFirst)
{
    EXPECT_TRUE(column.miniPlayer()->isHidden());
    EXPECT_TRUE(column.hairline()->isHidden()) << "no hairline above the events card alone";
    EXPECT_TRUE(column.eventsCard()->isVisible());

    ASSERT_TRUE(player.appear());
    // The spy starts before the fetch, so it counts one height change for the player and the
    // hairline arriving together.
    QSignalSpy heightChanged(&column, &NowPlayingColumn::heightChanged);
    ASSERT_TRUE(fetched(true));
    EXPECT_TRUE(column.miniPlayer()->isVisible());
    EXPECT_TRUE(column.hairline()->isVisible());
    EXPECT_TRUE(column.eventsCard()->isVisible());
    EXPECT_LT(column.miniPlayer()->y(), column.hairline()->y());
    EXPECT_LT(column.hairline()->y(), column.eventsCard()->y());
    EXPECT_EQ(heightChanged.size(), 1);

    EXPECT_EQ(column.playPauseSymbol(), QStringLiteral("pause.fill"));
    EXPECT_TRUE(column.equalizer()->isPlaying());
    const EqualizerBars::Levels before = column.equalizer()->levels();
    clock.advance(100ms);
    EXPECT_NE(column.equalizer()->levels(), before) << "the bars move while it plays";

    player.playbackStatus = QStringLiteral("Paused");
    nowPlaying.refreshNowPlaying();
    // The track stays while the status changes, so fetched() would return too early; the wait
    // watches the symbol instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return column.playPauseSymbol() == QStringLiteral("play.fill"); }, 10000));
    for (const qreal level : column.equalizer()->levels())
        EXPECT_DOUBLE_EQ(EqualizerBars::barHeight(level), 4.4) << "five still, low bars";

    QTest::mouseClick(column.playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return player.calls.contains("org.mpris.MediaPlayer2.Player.PlayPause"); }, 10000));

    player.disappear();
    ASSERT_TRUE(fetched(false));
    EXPECT_TRUE(column.miniPlayer()->isHidden());
    EXPECT_TRUE(column.hairline()->isHidden());
}

TEST(EqualizerBars, AWaveRunsAlongTheBarsBetweenThreeAndSeventeenPoints)
{
    for (const double t : {0.0, 0.1, 0.37, 12.5}) {
        const EqualizerBars::Levels levels = EqualizerBars::playingLevels(t);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // At t = 0 bar 0 stands at 0.5 and bar 1 at 0.5 + 0.5 · sin(0.7), about 0.82.
            EXPECT_NEAR(levels[i], 0.5 + 0.5 * std::sin(0.7 * double(i) + 5 * t), 1e-12);
            EXPECT_GE(EqualizerBars::barHeight(levels[i]), 3);
            EXPECT_LE(EqualizerBars::barHeight(levels[i]), 17);
        }
    }
}

} // namespace
} // namespace kolvi::test
