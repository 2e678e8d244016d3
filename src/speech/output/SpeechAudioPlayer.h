#pragma once

#include "platform/media/MediaLibrary.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace kolvi {

// Plays one reply's MP3 bytes on the default output. Loading starts at creation; play() is
// meaningful once loadState() is loaded.
class SpeechAudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
public:
    enum class LoadState { loading, loaded, failed };

    SpeechAudioPlayer(QByteArray audio, MediaLibrary& library, QObject* parent = nullptr);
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
    void finishLoading(LoadState state, const QString& error = {});

    double m_knownDuration = 0;
    std::unique_ptr<MediaPlayback> m_playback;
    LoadState m_loadState = LoadState::loading;
    QString m_loadError;
};

} // namespace kolvi
