/*
 * Keeps the current track of a media player by polling it, and sends it transport commands. The
 * timer and the commands both lead to fetchNowPlaying(), and publish() is the one place that
 * changes the track and signals it. A poll and a command may fetch at the same time, so each takes
 * a number from a shared counter, and publish() drops a result numbered below the last published
 * one. The coroutines wait through ifOwnerLives() and stop before touching a member when the
 * manager is gone.
 */
#include "tools/services/SpotifyNowPlayingManager.h"

#include "platform/DetachedTask.h"
#include "platform/OwnerLives.h"
#include "tools/services/SpotifyPlayer.h"

#include <QUrl>

namespace kolvi {

namespace {

// Only a web address is handed on for the panel to load.
QString webAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test matters because text such as "https:" has a scheme but names no server; a file
    // address fails on its scheme. A refused text becomes an empty string.
    const bool isWeb =
        url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    return isWeb ? text : QString();
}

} // namespace

SpotifyNowPlayingManager::SpotifyNowPlayingManager(MprisPlayer player, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_player(std::move(player))
    , m_clock(clock)
{
}

SpotifyNowPlayingManager::SpotifyNowPlayingManager(Clock& clock, QObject* parent)
    : SpotifyNowPlayingManager(MprisPlayer(SpotifyPlayer::settings(), clock), clock, parent)
{
}

void SpotifyNowPlayingManager::startPolling()
{
    if (m_pollTimer.isActive())
        return;
    // The first poll goes out here because the timer's first tick comes only after a full interval
    // of 3 seconds.
    refreshNowPlaying();
    m_pollTimer = m_clock.repeat(pollIntervalSeconds, this, [this] { refreshNowPlaying(); });
    emit isPollingChanged();
}

void SpotifyNowPlayingManager::stopPolling()
{
    if (!m_pollTimer.isActive())
        return;
    // A poll already waiting for the player isn't ended by this and still publishes its result.
    m_pollTimer.cancel();
    emit isPollingChanged();
}

void SpotifyNowPlayingManager::refreshNowPlaying()
{
    // A player that is slow to answer gets no second question on top of the first.
    if (m_isPollInFlight)
        return;
    runDetached(poll(), this);
}

QCoro::Task<> SpotifyNowPlayingManager::poll()
{
    // Set before the first co_await, so that a second refreshNowPlaying() sees it, and cleared
    // once the answers are in. The returns in between happen when the manager is gone, so they
    // must leave the flag alone.
    m_isPollInFlight = true;
    const quint64 sequence = ++m_lastSequence;
    QCoro::Task<OwnerLivesResult<Result<bool>>> asking = ifOwnerLives(this, m_player.isRunning());
    const auto running = co_await asking;
    if (!running)
        co_return;
    // Stays empty when the question failed or the player isn't running; publishing that empty
    // value clears the track shown before.
    std::optional<NowPlayingTrack> track;
    if (running->isSuccess() && running->value()) {
        QCoro::Task<OwnerLivesResult<std::optional<NowPlayingTrack>>> fetching =
            ifOwnerLives(this, fetchNowPlaying(m_player));
        const auto fetched = co_await fetching;
        if (!fetched)
            co_return;
        track = *fetched;
    }
    m_isPollInFlight = false;
    publish(std::move(track), sequence);
}

void SpotifyNowPlayingManager::openSpotify()
{
    runDetached(sendCommand(Command::activate), this);
}

void SpotifyNowPlayingManager::previousTrack()
{
    runDetached(sendCommand(Command::previous), this);
}

void SpotifyNowPlayingManager::togglePlayPause()
{
    runDetached(sendCommand(Command::playPause), this);
}

void SpotifyNowPlayingManager::nextTrack()
{
    runDetached(sendCommand(Command::next), this);
}

QCoro::Task<> SpotifyNowPlayingManager::sendCommand(Command command)
{
    // The outcome is not shown: a command the player missed leaves the track as the fetch finds it.
    QCoro::Task<OwnerLivesResult<Result<void>>> performing = ifOwnerLives(this, perform(m_player, command));
    // False only when the manager is gone. A command that failed still goes on to the fetch.
    if (!co_await performing)
        co_return;
    // The number is taken after the command is done, so this fetch outranks a poll that began
    // earlier: with the poll at 5 and this fetch at 6, the poll's answer is dropped if it comes in
    // last.
    const quint64 sequence = ++m_lastSequence;
    QCoro::Task<OwnerLivesResult<std::optional<NowPlayingTrack>>> fetching =
        ifOwnerLives(this, fetchNowPlaying(m_player));
    const auto fetched = co_await fetching;
    if (fetched)
        publish(*fetched, sequence);
}

QCoro::Task<Result<void>> SpotifyNowPlayingManager::perform(MprisPlayer player, Command command)
{
    switch (command) {
    case Command::activate: {
        // Starts the player when it isn't running and brings it to the front.
        QCoro::Task<Result<void>> starting = player.start();
        const Result<void> started = co_await starting;
        if (!started.isSuccess())
            co_return started;
        QCoro::Task<Result<void>> raising = player.raise();
        co_return co_await raising;
    }
    case Command::previous: {
        QCoro::Task<Result<void>> previous = player.previous();
        co_return co_await previous;
    }
    case Command::playPause: {
        QCoro::Task<Result<void>> playPause = player.playPause();
        co_return co_await playPause;
    }
    case Command::next:
        break;
    }
    QCoro::Task<Result<void>> next = player.next();
    co_return co_await next;
}

QCoro::Task<std::optional<SpotifyNowPlayingManager::NowPlayingTrack>>
SpotifyNowPlayingManager::fetchNowPlaying(MprisPlayer player)
{
    QCoro::Task<Result<QString>> asking = player.playbackStatus();
    const Result<QString> status = co_await asking;
    if (!status.isSuccess())
        co_return std::nullopt;
    // Refers into status, so status has to live until the last use of state below.
    const QString& state = status.value();
    if (state != QLatin1String("Playing") && state != QLatin1String("Paused"))
        co_return std::nullopt;
    QCoro::Task<Result<MprisMetadata>> reading = player.metadata();
    const Result<MprisMetadata> metadata = co_await reading;
    if (!metadata.isSuccess())
        co_return std::nullopt;
    const MprisMetadata& track = metadata.value();
    co_return NowPlayingTrack{track.title, track.artists.join(QStringLiteral(", ")), track.album,
                              webAddress(track.artUrl), state == QLatin1String("Playing")};
}

void SpotifyNowPlayingManager::publish(std::optional<NowPlayingTrack> track, quint64 sequence)
{
    if (sequence < m_publishedSequence)
        return;
    m_publishedSequence = sequence;
    // An unchanged track sends no signal, though its number still counts as published.
    if (track == m_currentTrack)
        return;
    m_currentTrack = std::move(track);
    emit currentTrackChanged();
}

} // namespace kolvi
