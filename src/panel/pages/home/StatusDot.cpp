/*
 * Paints a dot with a soft glow in the colour last given to setColor. The widget doesn't follow
 * the companion's state itself: an owner asks colorFor for the colour and passes it on.
 */
#include "panel/pages/home/StatusDot.h"

#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "ui/YorbPalette.h"

#include <QPainter>
#include <QRadialGradient>

namespace kolvi {

namespace {

constexpr qreal glowRadius = 3;

} // namespace

StatusDot::StatusDot(qreal diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Its own size: a subclass's isn't built yet.
    setFixedSize(StatusDot::sizeHint());
}

QColor StatusDot::colorFor(bool isOverlayVisible, CompanionVoiceState voiceState)
{
    // A hidden overlay outranks the voice state: the dot is grey even while listening.
    if (!isOverlayVisible)
        return PanelColors::adaptiveTextColor(0.52);
    switch (voiceState) {
    case CompanionVoiceState::idle:
        return YorbPalette::mint();
    case CompanionVoiceState::listening:
    case CompanionVoiceState::processing:
    case CompanionVoiceState::responding:
        return YorbPalette::skyBlue();
    case CompanionVoiceState::awaitingUserStep:
        return YorbPalette::amber();
    }
    // Reached only by a value the switch doesn't list; a new state would show as idle until it
    // gets a case.
    return YorbPalette::mint();
}

void StatusDot::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize StatusDot::sizeHint() const
{
    // Room for the glow on both sides: a diameter of 6 gives 6 + 2 * 3 = 12.
    const int side = qCeil(m_diameter + 2 * glowRadius);
    return {side, side};
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // The glow: the colour at 60 % fading out around the dot.
    QRadialGradient glow(centre, m_diameter / 2 + glowRadius);
    // The fade starts at the dot's edge, for diameter 6 at 6 / 12 = 0.5. The 60 % scales the
    // colour's own alpha, so a colour at 0.5 glows at 0.3.
    glow.setColorAt(m_diameter / (m_diameter + 2 * glowRadius), withAlpha(m_color, m_color.alphaF() * 0.6));
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, m_diameter / 2 + glowRadius, m_diameter / 2 + glowRadius);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, m_diameter / 2, m_diameter / 2);
}

} // namespace kolvi
