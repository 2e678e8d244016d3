// Which decoder the media framework loads for a spoken reply, in a process of its own: the

// framework reads the decoder preference once, when the first player starts it.
#include "platform/Mp3DecoderPreference.h"
#include "speech/output/SpeechAudioPlayer.h"
#include "support/TestMediaLibrary.h"

#include "support/FakeModelProxy.h"
#include "support/TestDesktop.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(Mp3Decoder, ASpokenReplyLoadsWithMpg123AndNoneOfFfmpegsLibraries)
{
    KOLVI_REQUIRE(Audio);
    const QByteArray mp3 = test::FakeModelProxy::spokenMp3(QStringLiteral("Here."));
    ASSERT_FALSE(mp3.isEmpty()) << "flite and lame make the test speech";
    Mp3DecoderPreference::apply();

    SpeechAudioPlayer player(mp3, test::mediaLibrary());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.loadState() != SpeechAudioPlayer::LoadState::loading; }, 30'000));
    ASSERT_EQ(player.loadState(), SpeechAudioPlayer::LoadState::loaded) << player.loadError().toStdString();

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libgstmpg123.so"));
    EXPECT_FALSE(mapped.contains("libavcodec.so"));
}
