#pragma once

#include <QAudioOutput>
#include <QBuffer>
#include <QByteArray>
#include <QMediaPlayer>
#include <QObject>

namespace kolvi {

// Plays one reply's MP3 bytes on the default output. Loading starts at creation; play() is
// meaningful once loadState() is loaded.
class SpeechAudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
public:
    enum class LoadState { loading, loaded, failed };

    explicit SpeechAudioPlayer(QByteArray audio, QObject* parent = nullptr);
    ~SpeechAudioPlayer() override;

    LoadState loadState() const { return m_loadState; }
    QString loadError() const { return m_loadError; }

    void play();
    void stop();
    bool isPlaying() const;
    // Seconds, known from the start for MP3; 0 while unknown.
    double duration() const;

signals:
    void loadFinished();
    void playingChanged();
    void durationChanged();

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void finishLoading(LoadState state, const QString& error = {});

    QByteArray m_audio;
    double m_knownDuration = 0;
    QBuffer m_buffer;          // read by the player: outlives it
    QAudioOutput m_output;
    QMediaPlayer m_player;
    LoadState m_loadState = LoadState::loading;
    QString m_loadError;
};

} // namespace kolvi
