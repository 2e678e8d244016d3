/*
 * Runs the spotify_play tool end to end: a loopback proxy supplies the search reply, the tool
 * checks the address in it, and a fake player on the session bus records what it was asked to do.
 * Tests script the reply with found(), run the tool, and compare the result text with the recorded
 * bus calls and, in some, the toast. The player settings, launcher included, are copied when the
 * executor is built, so a test that changes launch has to build the executor again before it calls
 * the tool.
 */
#include "ProxyToolsTestSupport.h"

#include "support/FakeMprisPlayer.h"
#include "support/TestDesktop.h"
#include "tools/services/SpotifyPlayer.h"

using namespace kolvi;

namespace {

using Response = test::LoopbackHttpServer::Response;

const QString track = QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC");

// spotify_play against a loopback proxy and a player on the test desktop's session bus.
class SpotifyPlayToolTest : public test::ProxyToolsTest {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(SessionBus);
        ProxyToolsTest::SetUp();
    }

    // makeExecutor() reaches this override through the base class's SetUp(), so the tools look for
    // the fake player's bus name instead of the one nobody owns.
    MprisPlayer::Settings playerSettings() const override
    {
        return {player.busName(), QStringLiteral("Spotify"), launch};
    }

    // The music search answers with uri and the other members.
    void found(const QString& uri, QJsonObject reply = {{"name", "So What"}, {"artist", "Miles Davis"}})
    {
        // The address is added to a by-value copy, so passing {} as reply drops the default name
        // and artist and leaves uri as the only member.
        reply.insert("uri", uri);
        server.route("POST", "/spotify/search", Response::json(200, QJsonDocument(reply).toJson()));
    }

    test::FakeMprisPlayer player;
    MprisPlayer::Launcher launch;
};

TEST_F(SpotifyPlayToolTest, PlaysTheFoundTrackInTheRunningPlayer)
{
    ASSERT_TRUE(player.appear());
    found(track);
    EXPECT_EQ(call("spotify_play", {{"query", "so what"}}),
              AgentToolExecutionResult::text("call-1", "Now playing \"So What\" by Miles Davis on Spotify.", false));
    EXPECT_EQ(player.calls, QStringList({"org.mpris.MediaPlayer2.Raise", "org.mpris.MediaPlayer2.Player.OpenUri"}));
    EXPECT_EQ(player.openedUris, QStringList{track});
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->iconSystemName, "music.note");
    EXPECT_EQ(toast()->title, "Now playing");
    EXPECT_EQ(toast()->subtitle, "So What · Miles Davis");

    // Without a name or an artist the track is "track" and no artist is named.
    found("spotify:album:1weenld61qoidwYuZ1GESA", {});
    EXPECT_EQ(call("spotify_play", {{"query", "kind of blue"}}).textContent, "Now playing \"track\" on Spotify.");
    EXPECT_EQ(toast()->subtitle, "track");
}

TEST_F(SpotifyPlayToolTest, AddressesOfAnyOtherFormNeverReachThePlayer)
{
    ASSERT_TRUE(player.appear());
    // Each entry breaks the accepted form in its own way: quotes and text after the id, a trailing
    // newline (which a pattern ending in $ would let through), an id of 21 characters instead of
    // 22, a kind that isn't playable, and other schemes or plain options.
    const QString hostile[] = {
        R"(spotify:track:x" & do shell script "touch /tmp/owned" & ")",
        "spotify:track:4uLU6hMCjMI75M1A2tKUQC\" & \"",
        "spotify:track:4uLU6hMCjMI75M1A2tKUQC\n",
        "spotify:track:4uLU6hMCjMI75M1A2tKUQ",
        "spotify:show:4uLU6hMCjMI75M1A2tKUQC",
        "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC",
        "file:///etc/passwd",
        "--help",
    };
    for (const QString& uri : hostile) {
        SCOPED_TRACE(uri.toStdString());
        found(uri);
        EXPECT_EQ(call("spotify_play", {{"query", "so what"}}),
                  AgentToolExecutionResult::text(
                      "call-1",
                      "Spotify search failed: the music search answered with an address that isn't a Spotify track, "
                      "album, artist, playlist or episode. As a fallback you can drive the Spotify app via keyboard — "
                      "focus its search, type the query, and press Return.",
                      true));
    }
    // The calls add up over the whole loop, so an empty list shows that no address got as far as
    // raising the player.
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(toast());

    // Tracks and albums are played in the first test; the remaining playable kinds are checked
    // here without a player.
    for (const QString uri : {"spotify:artist:0kbYTNQb4Pb1rPbbaF0pT4", "spotify:playlist:37i9dQZF1DXbITWG1ZJKYt",
                              "spotify:episode:512ojhOuo1ktJprKbVcKyQ"})
        EXPECT_TRUE(SpotifyPlayer::isPlayableAddress(uri)) << uri.toStdString();
}

TEST_F(SpotifyPlayToolTest, APlayerThatIsNotRunningAndCantBeStartedIsReported)
{
    launch = [] { return false; };
    // The executor from SetUp() holds a copy of the empty launcher, so it has to be replaced for
    // the new one to be used.
    makeExecutor(server.baseUrl().toString());
    found(track);
    EXPECT_EQ(
        call("spotify_play", {{"query", "so what"}}),
        AgentToolExecutionResult::text(
            "call-1",
            "Found \"So What\" but couldn't start playback in Spotify: Spotify isn't running and couldn't be started.",
            true));
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(toast());
}

TEST_F(SpotifyPlayToolTest, AnAbsentPlayerIsStartedAndThenPlays)
{
    int launches = 0;
    // The launcher puts the fake player on the bus before it returns, so the same tool call can go
    // on to open the track.
    launch = [&] {
        ++launches;
        return player.appear();
    };
    makeExecutor(server.baseUrl().toString());
    found(track);
    EXPECT_FALSE(call("spotify_play", {{"query", "so what"}}).isError);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(player.openedUris, QStringList{track});
}

TEST_F(SpotifyPlayToolTest, APlayerThatRefusesOrHangsEndsTheCallWithItsReason)
{
    ASSERT_TRUE(player.appear());
    found(track);
    player.failWith = QStringLiteral("org.mpris.MediaPlayer2.Error.Failed");
    EXPECT_EQ(call("spotify_play", {{"query", "so what"}}),
              AgentToolExecutionResult::text("call-1",
                                             "Found \"So What\" but couldn't start playback in Spotify: Spotify "
                                             "refused the request. The player said no.",
                                             true));
    // The calls are Raise and OpenUri, both refused; the reported reason comes from the call that
    // matters for playback.
    EXPECT_EQ(player.calls.size(), 2); // refusing to raise doesn't stop the playing

    player.failWith.clear();
    // Clearing the earlier calls makes the wait below react to the new request and not to the two
    // already recorded.
    player.calls.clear();
    player.hangs = true;
    // The call has to stay pending while the test moves the clock, so it is started here and not
    // awaited as call() would do.
    const auto result = start("spotify_play", {{"query", "so what"}});
    // The clock moves only once the request has reached the player; advancing it earlier could
    // happen before there is a deadline to pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.calls.isEmpty(); }, 10'000));
    clock.advance(MprisPlayer::Settings().callTimeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 10'000));
    EXPECT_EQ(**result,
              AgentToolExecutionResult::text(
                  "call-1", "Found \"So What\" but couldn't start playback in Spotify: Spotify didn't answer in time.",
                  true));
    // Unlike a refused Raise, one that times out ends the whole call, so OpenUri is not tried.
    EXPECT_EQ(player.calls, QStringList{"org.mpris.MediaPlayer2.Raise"});
}

} // namespace
