// Playback of real MP3 replies on the test desktop's null sink "speaker".
#include "speech/output/ElevenLabsTTSClient.h"
#include "support/FinishTask.h"
#include "support/TestMediaLibrary.h"

#include "support/FakeClock.h"
#include "support/FakeModelProxy.h"
#include "support/LoopbackHttpServer.h"
#include "support/SinkRecorder.h"
#include "support/TestDesktop.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using kolvi::test::LoopbackHttpServer;
using kolvi::test::SinkRecorder;

namespace {

// Spoken test words as MP3 in the proxy's format.
QByteArray spokenMp3()
{
    return kolvi::test::FakeModelProxy::spokenMp3(QStringLiteral("Hello there, this is the companion speaking."));
}

// Joins a client to a loopback server and a log in a temporary folder. The token callback answers
// with no token, so a test needs no signed-in user.
struct Fixture {
    Fixture()
        : log(folder.path(), clock)
        , client(
              server.url(QStringLiteral("/tts")).toString(),
              []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, log, clock, test::mediaLibrary())
    {
    }
    // The order of these members matters: they are built from top to bottom, and the log needs the
    // folder and the clock, while the client needs the server's address, the log and the clock.
    // They go in reverse, so the client is gone before what it refers to.
    QTemporaryDir folder;
    test::FakeClock clock;
    LoopbackHttpServer server;
    YorbDebugLog log;
    ElevenLabsTTSClient client;
};

} // namespace

TEST(SpeechPlayback, PlaysTheReplyToTheEndAndLogsItsStart)
{
    KOLVI_REQUIRE(Audio);
    const QByteArray mp3 = spokenMp3();
    ASSERT_FALSE(mp3.isEmpty()) << "flite and lame make the test speech";
    Fixture f;
    f.server.route("POST", QStringLiteral("/tts"), LoopbackHttpServer::Response::text(200, mp3, "audio/mpeg"));
    // Recorder and spy exist before speak(), so neither misses the start of the playback.
    SinkRecorder recorder;
    QSignalSpy playingChanged(&f.client, &ElevenLabsTTSClient::playingChanged);

    // speak() finishes when playback has begun, not when it has ended, which is why the checks
    // below still find the client playing.
    const auto result = test::finish(f.client.speak(QStringLiteral("Hello there")));
    ASSERT_TRUE(result.isSuccess()) << (result.isFailure() ? result.error().description.toStdString() : "cancelled");
    EXPECT_TRUE(f.client.hasAudioPlayer());
    EXPECT_TRUE(f.client.isPlaying());
    // Known as soon as playback starts, so the owner can bound its wait.
    EXPECT_GT(f.client.duration(), 2.0);
    // A range rather than an exact length, since the speech is synthesized when the test runs.
    EXPECT_LT(f.client.duration(), 5.0);

    QCoro::waitFor(f.client.waitForPlaybackEnd());
    EXPECT_FALSE(f.client.isPlaying());
    // At least one change for the start and one for the end.
    EXPECT_GE(playingChanged.size(), 2);
    // Polled, because the recorder may get the sound later than the player reports its end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.loudestSoFar() > 1000; }, 10'000))
        << "the speaker's monitor stayed silent";

    // Without the flush, lines still waiting to be written could be absent from the file.
    f.log.flush();
    QFile logFile(f.log.filePath());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // The length is rounded to one decimal and the size is cut to whole units of 1024 bytes: 2.96
    // s and 20000 bytes read "3.0s (19KB)".
    const QString expected = QStringLiteral("[speak] TTS playback started: %1s (%2KB)")
                                 .arg(QString::number(f.client.duration(), 'f', 1))
                                 .arg(mp3.size() / 1024);
    const QString logText = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logText.contains(expected)) << logText.toStdString();
}

// The first reply has to outlast both failing calls, as no other sound is started in between. Each
// call must fail without touching the player already at work.
TEST(SpeechPlayback, AFailedCallLeavesThePlayingReplyAndStopSilencesIt)
{
    KOLVI_REQUIRE(Audio);
    const QByteArray mp3 = spokenMp3();
    ASSERT_FALSE(mp3.isEmpty());
    Fixture f;
    f.server.route("POST", QStringLiteral("/tts"), LoopbackHttpServer::Response::text(200, mp3, "audio/mpeg"));
    ASSERT_TRUE(test::finish(f.client.speak(QStringLiteral("first"))).isSuccess());
    ASSERT_TRUE(f.client.isPlaying());

    // Routing the same path again replaces its answer for the next call.
    f.server.route("POST", QStringLiteral("/tts"), LoopbackHttpServer::Response::text(401, "bad key"));
    const auto refused = test::finish(f.client.speak(QStringLiteral("second")));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().description, QStringLiteral("TTS API error (401): bad key"));
    EXPECT_TRUE(f.client.isPlaying());

    // Status and content type are those of a good reply, so this failure comes from the player and
    // carries its error domain instead of an HTTP status.
    f.server.route("POST", QStringLiteral("/tts"),
                   LoopbackHttpServer::Response::text(200, "this is not audio", "audio/mpeg"));
    const auto garbage = test::finish(f.client.speak(QStringLiteral("third")));
    ASSERT_TRUE(garbage.isFailure());
    EXPECT_EQ(garbage.error().domain, ElevenLabsTTSError::playerDomain);
    EXPECT_TRUE(f.client.isPlaying());

    // Made only now, so that it counts the change made by stop() and not the one at the start.
    QSignalSpy playingChanged(&f.client, &ElevenLabsTTSClient::playingChanged);
    f.client.stop();
    EXPECT_FALSE(f.client.isPlaying());
    EXPECT_FALSE(f.client.hasAudioPlayer());
    EXPECT_EQ(playingChanged.size(), 1);
    QCoro::waitFor(f.client.waitForPlaybackEnd()); // returns at once
}
