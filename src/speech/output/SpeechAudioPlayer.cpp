/*
 * Hands a reply's bytes to a playback of the media library and reports the outcome of loading
 * once, through loadFinished(). The playing time is summed from the bytes before that. When the
 * media library does not open there is no playback: play() and stop() then do nothing, and the
 * load ends as failed.
 */
#include "speech/output/SpeechAudioPlayer.h"

#include "speech/output/Mp3Duration.h"

namespace kolvi {

SpeechAudioPlayer::SpeechAudioPlayer(QByteArray audio, MediaLibrary& library, QObject* parent)
    : QObject(parent)
    , m_knownDuration(Mp3Duration::seconds(audio))
{
    MediaBackends* backends = library.open();
    if (!backends) {
        // Told once the caller can listen, as a decoder's answer would be.
        QMetaObject::invokeMethod(
            this, [this, error = library.loadError()] { finishLoading(LoadState::failed, error); },
            Qt::QueuedConnection);
        return;
    }
    MediaPlayback::Events events{
        .loaded = [this] { finishLoading(LoadState::loaded); },
        .failed = [this](const QString& message) { finishLoading(LoadState::failed, message); },
        .playingChanged = [this] { emit playingChanged(); },
        .durationChanged = [this] { emit durationChanged(); },
    };
    // The name only tells the backend what kind of data the buffer holds.
    m_playback = backends->makePlayback(audio, QStringLiteral("speech.mp3"), std::move(events));
}

SpeechAudioPlayer::~SpeechAudioPlayer()
{
    stop();
}

void SpeechAudioPlayer::finishLoading(LoadState state, const QString& error)
{
    // The first outcome stands: an error told after loading has succeeded changes no state and
    // sends no second loadFinished().
    if (m_loadState != LoadState::loading)
        return;
    m_loadState = state;
    m_loadError =
        error.isEmpty() && state == LoadState::failed ? QStringLiteral("The audio could not be played.") : error;
    emit loadFinished();
}

void SpeechAudioPlayer::play()
{
    if (m_playback)
        m_playback->play();
}

void SpeechAudioPlayer::stop()
{
    if (m_playback)
        m_playback->stop();
}

bool SpeechAudioPlayer::isPlaying() const
{
    return m_playback && m_playback->isPlaying();
}

double SpeechAudioPlayer::duration() const
{
    // The backend's length, in milliseconds (2500 gives 2.5), serves only when no MP3 frame was
    // counted.
    if (m_knownDuration > 0 || !m_playback)
        return m_knownDuration;
    return double(m_playback->duration()) / 1000.0;
}

} // namespace kolvi
