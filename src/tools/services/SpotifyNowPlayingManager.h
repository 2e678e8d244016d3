#pragma once

#include "platform/Clock.h"
#include "platform/dbus/MprisPlayer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace kolvi {

// What the music player is playing, for the panel's home page, and the panel's transport buttons.
// The player is asked over its MPRIS interface every few seconds, only while the panel is shown
// (the panel starts and stops the polling). One poll is under way at a time, every call to the
// player ends after a short time-out, and a result never replaces one fetched after it.
class SpotifyNowPlayingManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY currentTrackChanged)
    Q_PROPERTY(bool isPolling READ isPolling NOTIFY isPollingChanged)
public:
    struct NowPlayingTrack {
        QString title;
        // The track's artists, joined with ", ".
        QString artist;
        QString album;
        // A web address (http or https) of the cover image; empty when the player gave none, or
        // gave one of another kind (a local file, say), which the panel must not load.
        QString artworkURL;
        bool isPlaying = false;
        friend bool operator==(const NowPlayingTrack&, const NowPlayingTrack&) = default;
    };

    static constexpr std::chrono::seconds pollIntervalSeconds{3};

    explicit SpotifyNowPlayingManager(MprisPlayer player, Clock& clock, QObject* parent = nullptr);
    // The music application of this desktop on the session bus.
    explicit SpotifyNowPlayingManager(Clock& clock, QObject* parent = nullptr);

    // None while the player isn't running, is stopped or didn't answer.
    const std::optional<NowPlayingTrack>& currentTrack() const { return m_currentTrack; }
    bool hasTrack() const { return m_currentTrack.has_value(); }
    bool isPolling() const { return m_pollTimer.isActive(); }

    // Polls at once and then every pollIntervalSeconds, unless polling runs already.
    void startPolling();
    // currentTrack keeps its value.
    void stopPolling();
    // One poll, unless one is under way.
    void refreshNowPlaying();

    // The panel's buttons: each returns at once, and the track is fetched again as soon as the
    // player has done it.
    void openSpotify();
    void previousTrack();
    void togglePlayPause();
    void nextTrack();

signals:
    void currentTrackChanged();
    void isPollingChanged();

private:
    enum class Command { activate, previous, playPause, next };

    QCoro::Task<> poll();
    QCoro::Task<> sendCommand(Command command);
    // Both work on their own copy of the player, so the manager may go away while they wait.
    static QCoro::Task<Result<void>> perform(MprisPlayer player, Command command);
    // The player's current track; none when it isn't playing or paused, or a call failed.
    static QCoro::Task<std::optional<NowPlayingTrack>> fetchNowPlaying(MprisPlayer player);
    // Publishes the result of the fetch numbered sequence, unless a later fetch was published.
    void publish(std::optional<NowPlayingTrack> track, quint64 sequence);

    MprisPlayer m_player;
    Clock& m_clock;
    TimerHandle m_pollTimer;
    bool m_isPollInFlight = false;
    quint64 m_lastSequence = 0;
    quint64 m_publishedSequence = 0;
    std::optional<NowPlayingTrack> m_currentTrack;
};

} // namespace kolvi
