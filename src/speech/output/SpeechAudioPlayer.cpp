#include "speech/output/SpeechAudioPlayer.h"

#include "speech/output/Mp3Duration.h"

namespace kolvi {

SpeechAudioPlayer::SpeechAudioPlayer(QByteArray audio, QObject* parent)
    : QObject(parent)
    , m_audio(std::move(audio))
    , m_knownDuration(Mp3Duration::seconds(m_audio))
{
    m_buffer.setData(m_audio);
    m_buffer.open(QIODevice::ReadOnly);
    m_player.setAudioOutput(&m_output);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &SpeechAudioPlayer::onStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
        finishLoading(LoadState::failed, message);
    });
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &SpeechAudioPlayer::playingChanged);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &SpeechAudioPlayer::durationChanged);
    // The name only tells the backend what kind of data the buffer holds.
    m_player.setSourceDevice(&m_buffer, QUrl(QStringLiteral("speech.mp3")));
}

SpeechAudioPlayer::~SpeechAudioPlayer()
{
    m_player.stop();
}

void SpeechAudioPlayer::onStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
        finishLoading(LoadState::loaded);
    else if (status == QMediaPlayer::InvalidMedia)
        finishLoading(LoadState::failed, m_player.errorString());
}

void SpeechAudioPlayer::finishLoading(LoadState state, const QString& error)
{
    if (m_loadState != LoadState::loading)
        return;
    m_loadState = state;
    m_loadError = error.isEmpty() && state == LoadState::failed ? QStringLiteral("The audio could not be played.") : error;
    emit loadFinished();
}

void SpeechAudioPlayer::play()
{
    m_player.play();
}

void SpeechAudioPlayer::stop()
{
    m_player.stop();
}

bool SpeechAudioPlayer::isPlaying() const
{
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

double SpeechAudioPlayer::duration() const
{
    return m_knownDuration > 0 ? m_knownDuration : double(m_player.duration()) / 1000.0;
}

} // namespace kolvi
