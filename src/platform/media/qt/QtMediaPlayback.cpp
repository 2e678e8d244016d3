#include "platform/media/qt/QtMediaPlayback.h"

#include <QUrl>

namespace kolvi {

QtMediaPlayback::QtMediaPlayback(const QByteArray& audio, const QString& name, Events events)
    : m_events(std::move(events))
{
    m_buffer.setData(audio);
    m_buffer.open(QIODevice::ReadOnly);
    m_player.setAudioOutput(&m_output);
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                     [this](QMediaPlayer::MediaStatus status) { onStatus(status); });
    if (m_events.failed) {
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [this](QMediaPlayer::Error, const QString& message) { m_events.failed(message); });
    }
    if (m_events.playingChanged)
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player, m_events.playingChanged);
    if (m_events.durationChanged)
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player, m_events.durationChanged);
    m_player.setSourceDevice(&m_buffer, name.isEmpty() ? QUrl() : QUrl(name));
}

QtMediaPlayback::~QtMediaPlayback()
{
    QObject::disconnect(&m_player, nullptr, &m_player, nullptr);
    m_player.stop();
    // Qt 6.4's player leaves its handler on its decoder's pads, and its pipeline goes only after the
    // player's own members are gone: the decoder's last pad then calls into a freed player, which now
    // and then crashes. Without a source the decoder leaves the pipeline now, with the player whole.
    m_player.setSource(QUrl());
}

void QtMediaPlayback::onStatus(QMediaPlayer::MediaStatus status)
{
    if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) && m_events.loaded)
        m_events.loaded();
    else if (status == QMediaPlayer::InvalidMedia && m_events.failed)
        m_events.failed(m_player.errorString());
}

} // namespace kolvi
