/*
 * Draws the collapsed card as a floating tile and calls back when the pointer enters or presses
 * it. Showing the widget notes the time and starts a repeating timer that only asks for repaints;
 * each paint works out the tile's place from the clock, so a late frame doesn't slow the float.
 * Hiding stops the timer. The accent colour comes from the model at each paint, and the presence
 * set from outside controls opacity and scale.
 */
#include "agent/AgentResultBubble.h"

#include "agent/AgentAccentColor.h"
#include "agent/AgentResultCardModel.h"
#include "glass/ColorAlpha.h"
#include "ui/ClockTween.h"
#include "ui/PointerCursorView.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace kolvi {

namespace {

constexpr qreal tileRadius = 15;

// Slow at both ends, so the tile eases into each turning point instead of bouncing off it.
const QEasingCurve& easeInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve;
}

// A soft glow around a rounded square, drawn as rings fading outwards.
void paintGlow(QPainter& painter, const QRectF& tile, const QColor& color, qreal radius)
{
    painter.setBrush(Qt::NoBrush);
    const int rings = qMax(1, qRound(radius));
    for (int ring = 1; ring <= rings; ++ring) {
        // A radius of 7 draws seven rings, with fade falling from 0.875 to 0.125; squaring it
        // makes the outer rings fainter still.
        const qreal fade = 1.0 - qreal(ring) / (rings + 1);
        painter.setPen(QPen(withAlpha(color, color.alphaF() * fade * fade / 2), 1));
        const QRectF grown = tile.adjusted(-ring, -ring, ring, ring);
        // The corner radius grows with the ring, which keeps the gap to the tile even around the
        // corners.
        painter.drawRoundedRect(grown, tileRadius + ring, tileRadius + ring);
    }
}

// The program's icon in one colour, size pixels square.
QImage tintedIcon(const QColor& color, qreal size, qreal ratio)
{
    // Sized in device pixels: 24 at a ratio of 1.5 gives 36. With the ratio set on the image, the
    // drawing below still uses logical units.
    QImage image(QSize(qCeil(size * ratio), qCeil(size * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/YorbMenuBarIcon.svg"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the alpha already drawn and replaces its colour, so the fill takes the icon's
    // shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
    return image;
}

} // namespace

// The model and the clock are held by reference and must outlive the bubble. The callback is
// called without a check, so it must not be empty.
AgentResultBubble::AgentResultBubble(AgentResultCardModel& model, Clock& clock, std::function<void()> onExpand,
                                     QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_clock(clock)
    , m_onExpand(std::move(onExpand))
{
    setObjectName(QStringLiteral("AgentResultBubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFixedSize(size);
    PointerCursorView::attach(this);
    connect(&m_model, &AgentResultCardModel::accentColorChanged, this, qOverload<>(&QWidget::update));
}

qreal AgentResultBubble::floatOffset() const
{
    if (!m_isFloatingUp)
        return floatDistance;
    // Until the task's own delay has passed, the tile rests at its lowest point, where the first
    // rise begins.
    const double elapsed = std::chrono::duration<double>(m_clock.monotonic() - m_floatStartedAt).count()
        - floatPhaseDelay(m_model.result()).count();
    if (elapsed <= 0)
        return floatDistance;
    // At 2.925 s past the delay this is 1.5: an odd half, halfway through, so the offset is -3.5 +
    // 7 * 0.5 = 0. Each half ends where the next begins, so the tile never jumps.
    const double halves = elapsed / floatHalfPeriod.count();
    const double progress = easeInOut().valueForProgress(halves - std::floor(halves));
    // Up on the even halves, back down on the odd ones.
    const bool goingUp = std::fmod(std::floor(halves), 2.0) == 0;
    return goingUp ? floatDistance - 2 * floatDistance * progress : -floatDistance + 2 * floatDistance * progress;
}

void AgentResultBubble::setPresence(qreal presence)
{
    m_presence = presence;
    update();
}

void AgentResultBubble::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_isFloatingUp = true;
    // Each showing starts the cycle afresh, delay included.
    m_floatStartedAt = m_clock.monotonic();
    m_floatFrames = m_clock.repeat(ClockTween::frameInterval, this, [this] { update(); });
}

void AgentResultBubble::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_floatFrames.cancel();
}

void AgentResultBubble::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // A click usually follows a hover that has already called this, so the callback must bear
    // being called twice.
    m_onExpand();
}

void AgentResultBubble::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_onExpand();
}

void AgentResultBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presence);
    // Grows into place from its top-right corner.
    const qreal scale = 0.9 + 0.1 * m_presence;
    // Moves the origin to the top-right corner for the scaling and back again. At presence 0 the
    // scale is 0.9: the point (88, 0) stays put, while (0, 88) lands on (8.8, 79.2).
    painter.translate(width(), 0);
    painter.scale(scale, scale);
    painter.translate(-width(), 0);
    // Centring leaves 22 pixels on each side; less the float of 3.5, that still holds the widest
    // glow of 13 without clipping.
    const QRectF tile(QPointF((width() - tileSize) / 2, (height() - tileSize) / 2 + floatOffset()),
                      QSizeF(tileSize, tileSize));
    paintTile(painter, tile);
}

void AgentResultBubble::paintTile(QPainter& painter, const QRectF& tile) const
{
    const QColor accent = m_model.accentColor();
    paintGlow(painter, tile, withAlpha(accent, 0.2), 13);
    paintGlow(painter, tile, withAlpha(accent, 0.42), 7);

    QPainterPath square;
    square.addRoundedRect(tile, tileRadius, tileRadius);
    painter.fillPath(square, QColor(7, 9, 14));
    QLinearGradient wash(tile.bottomLeft(), tile.topRight());
    wash.setColorAt(0, withAlpha(accent, 0.45));
    wash.setColorAt(0.5, withAlpha(accent, 0.1));
    wash.setColorAt(1, withAlpha(accent, 0));
    painter.fillPath(square, wash);

    const QRectF iconRect(tile.center() - QPointF(12, 12), QSizeF(24, 24));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Two halos of radius 24 and 19 go under the icon, so they must be painted before it.
    for (const auto& [alpha, blur] : {std::pair{0.5, 12.0}, std::pair{0.9, 7.0}}) {
        painter.setPen(Qt::NoPen);
        QRadialGradient glow(iconRect.center(), 12 + blur);
        glow.setColorAt(0, withAlpha(accent, alpha * 0.5));
        glow.setColorAt(1, withAlpha(accent, 0));
        painter.setBrush(glow);
        painter.drawEllipse(iconRect.center(), 12 + blur, 12 + blur);
    }
    painter.drawImage(iconRect.topLeft(), tintedIcon(accent, 24, ratio));

    QLinearGradient border(tile.topRight(), tile.bottomLeft());
    border.setColorAt(0, withAlpha(Qt::white, 0.85));
    border.setColorAt(0.5, withAlpha(accent, 0.9));
    border.setColorAt(1, withAlpha(Qt::white, 0.45));
    painter.setPen(QPen(QBrush(border), 1.2));
    // Without this the halo's brush would still be set and would fill the tile over the icon.
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the border's outer edge lies on the tile's edge.
    painter.drawRoundedRect(tile.adjusted(0.6, 0.6, -0.6, -0.6), tileRadius, tileRadius);
}

} // namespace kolvi
