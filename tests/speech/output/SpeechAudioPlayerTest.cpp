#include "speech/output/SpeechAudioPlayer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;

// Without the media library a reply's audio fails to load with the reason, told once the caller
// listens, as a decoder would tell it.
TEST(SpeechAudioPlayer, WithoutTheMediaLibraryLoadingFailsWithItsReason)
{
    MediaLibrary missing(QStringLiteral("/nonexistent/kolvi-media.so"), [](const QString&) {});
    SpeechAudioPlayer player(QByteArray(4096, '\0'), missing);
    QSignalSpy finished(&player, &SpeechAudioPlayer::loadFinished);
    EXPECT_EQ(player.loadState(), SpeechAudioPlayer::LoadState::loading);
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_EQ(player.loadState(), SpeechAudioPlayer::LoadState::failed);
    EXPECT_EQ(player.loadError(), missing.loadError());
    player.play();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.duration(), 0);
}
