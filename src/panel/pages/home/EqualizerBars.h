#pragma once

#include "platform/Clock.h"

#include <QWidget>

#include <array>

namespace kolvi {

// Five little bars beside the playing track: a wave running along them while it plays, all low
// and still while it is paused.
class EqualizerBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int barCount = 5;
    static constexpr qreal pausedLevel = 0.1;
    using Levels = std::array<qreal, barCount>;

    explicit EqualizerBars(Clock& clock, QWidget* parent = nullptr);

    // The bars' levels, each between 0 and 1, at t seconds since 1 January 2001.
    static Levels playingLevels(double t);
    // A level's bar height in points.
    static qreal barHeight(qreal level) { return level * 14 + 3; }

    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    Levels levels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Redraws every display frame, only while playing and on screen.
    void followFrames();

    Clock& m_clock;
    bool m_playing = false;
    TimerHandle m_frames;
};

} // namespace kolvi
