#include "ui/SoundClip.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>

namespace kolvi {

SoundClip::SoundClip(const QByteArray& audio, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_buffer(new QBuffer(this))
    , m_output(new QAudioOutput(this))
    , m_player(new QMediaPlayer(this))
{
    m_buffer->setData(audio);
    m_buffer->open(QIODevice::ReadOnly);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error == QMediaPlayer::FormatError || error == QMediaPlayer::ResourceError)
            m_usable = false;
    });
    // Decoding starts here, so the first start has nothing left to load.
    m_player->setSourceDevice(m_buffer);
}

void SoundClip::play(std::chrono::milliseconds delay)
{
    if (!m_usable)
        return;
    if (delay.count() <= 0) {
        start();
        return;
    }
    m_pendingStart = m_clock.schedule(delay, this, [this] { start(); });
}

void SoundClip::start()
{
    if (!m_usable)
        return;
    m_player->setPosition(0);
    m_player->play();
}

} // namespace kolvi
