#pragma once

#include "platform/media/MediaPlayback.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>

namespace kolvi {

// A media player reading the audio from memory.
class QtMediaPlayback : public MediaPlayback {
public:
    QtMediaPlayback(const QByteArray& audio, const QString& name, Events events);
    ~QtMediaPlayback() override;

    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }
    void rewind() override { m_player.setPosition(0); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    qint64 duration() const override { return m_player.duration(); }

private:
    void onStatus(QMediaPlayer::MediaStatus status);

    Events m_events;
    QBuffer m_buffer; // read by the player: outlives it
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

} // namespace kolvi
