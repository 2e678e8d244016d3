/*
 * Draws bars whose heights are computed from the clock's time at each paint, so no animation
 * position is stored. A repeating timer merely asks for repaints, and followFrames starts or
 * cancels it whenever playing or visibility changes.
 */
#include "panel/pages/home/EqualizerBars.h"

#include "glass/PanelColors.h"

#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace kolvi {

namespace {

constexpr qreal barWidth = 2.5;
constexpr qreal spacing = 2.5;
constexpr std::chrono::milliseconds frameInterval{16};

double secondsSinceReferenceDate(const QDateTime& now)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return double(reference.msecsTo(now)) / 1000.0;
}

} // namespace

EqualizerBars::EqualizerBars(Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock)
{
    // Five bars and four gaps of 2.5 make 22.5, rounded up to 23. The height of 18 leaves room for
    // the tallest bar, 1 * 14 + 3 = 17.
    setFixedSize(qCeil(barCount * barWidth + (barCount - 1) * spacing), 18);
}

// Each bar runs 0.7 radians ahead of its left neighbour, which makes the wave travel. At 5 radians
// a second a cycle takes about 1.26 s.
EqualizerBars::Levels EqualizerBars::playingLevels(double t)
{
    Levels levels{};
    for (int i = 0; i < barCount; ++i)
        levels[std::size_t(i)] = 0.5 + 0.5 * std::sin(0.7 * i + 5 * t);
    return levels;
}

EqualizerBars::Levels EqualizerBars::levels() const
{
    if (m_playing)
        return playingLevels(secondsSinceReferenceDate(m_clock.now()));
    Levels still{};
    still.fill(pausedLevel);
    return still;
}

void EqualizerBars::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    followFrames();
    update();
}

void EqualizerBars::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followFrames();
}

void EqualizerBars::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followFrames();
}

void EqualizerBars::followFrames()
{
    if (m_playing && isVisible()) {
        // An active timer is kept, so repeated calls never stack a second one.
        if (!m_frames.isActive())
            m_frames = m_clock.repeat(frameInterval, this, [this] { update(); });
    } else {
        m_frames.cancel();
    }
}

void EqualizerBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PanelColors::adaptiveTextColor(0.75));
    const Levels now = levels();
    for (int i = 0; i < barCount; ++i) {
        const qreal h = barHeight(now[std::size_t(i)]);
        // Centred vertically, so bars grow both ways from the middle; a paused bar is 0.1 * 14 + 3
        // = 4.4 high.
        const QRectF bar(i * (barWidth + spacing), (height() - h) / 2, barWidth, h);
        painter.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
    }
}

} // namespace kolvi
