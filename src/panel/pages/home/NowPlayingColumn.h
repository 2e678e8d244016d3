#pragma once

#include <QWidget>

#include <functional>

namespace kolvi {

class Clock;
class ElidedLabel;
class EqualizerBars;
class InkSymbol;
class PlainButton;
class SpotifyNowPlayingManager;
class TrackArtwork;

// The dashboard's music and calendar: while the player has a track, a mini player (cover, title
// and artist, equalizer, previous / play-pause / next) and a hairline; always, below them, the
// given upcoming-events card.
class NowPlayingColumn : public QWidget {
    Q_OBJECT
public:
    NowPlayingColumn(SpotifyNowPlayingManager& nowPlaying, QWidget* eventsCard, Clock& clock,
                     QWidget* parent = nullptr);

    QWidget* miniPlayer() const { return m_player; }
    QWidget* hairline() const { return m_hairline; }
    QWidget* eventsCard() const { return m_eventsCard; }
    EqualizerBars* equalizer() const { return m_equalizer; }
    PlainButton* playPauseButton() const { return m_playPause; }
    // The symbol of the play-pause button: "play.fill" while paused, "pause.fill" while playing.
    QString playPauseSymbol() const;

signals:
    // The player came or went: the column's height changed.
    void heightChanged();

private:
    void showTrack();
    PlainButton* transportButton(const QString& symbol, qreal size, const QString& name, std::function<void()> action);

    SpotifyNowPlayingManager& m_nowPlaying;
    QWidget* m_player;
    QWidget* m_hairline;
    QWidget* m_eventsCard;
    TrackArtwork* m_artwork;
    ElidedLabel* m_title;
    ElidedLabel* m_artist;
    EqualizerBars* m_equalizer;
    PlainButton* m_playPause;
    InkSymbol* m_playPauseSymbol;
};

} // namespace kolvi
