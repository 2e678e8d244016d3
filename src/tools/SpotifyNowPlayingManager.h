#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kolvi {

// What the music player is playing, for the panel's home page. Polling is started by the panel view.
class SpotifyNowPlayingManager : public QObject {
    Q_OBJECT
public:
    struct Track {
        QString title;
        QString artist;
        bool isPlaying = false;
        friend bool operator==(const Track&, const Track&) = default;
    };

    static constexpr int pollIntervalSeconds = 3;

    using QObject::QObject;

    const std::optional<Track>& currentTrack() const { return m_currentTrack; }

signals:
    void currentTrackChanged();

private:
    std::optional<Track> m_currentTrack;
};

} // namespace kolvi
