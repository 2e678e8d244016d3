/*
 * Draws a capability row whose look depends on two animated numbers, m_highlight and m_dim, and on
 * the pointer colour. setState starts a tween for each number that has to move; every tick stores
 * the new value, updates the opacity effect and asks for a repaint. The paint code then gets all
 * its colours from look(), so what is drawn and what look() reports can't differ. The circle over
 * the icon is a separate widget, painted from this row's event filter.
 */
#include "panel/pages/capabilities/CapabilityRow.h"

#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "panel/kit/GlassRowIcon.h"
#include "panel/kit/PageChrome.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace kolvi {

namespace {

constexpr double springResponse = 0.32;
// A damping below 1 makes the spring overshoot its target before it settles, which is why the
// progress is clamped wherever a colour or opacity comes from it.
constexpr double springDamping = 0.8;
constexpr double dimSeconds = 0.25;

// Blends channel by channel, alpha included. The clamp keeps an overshooting progress from pushing
// a channel out of the 0 to 1 range that fromRgbF accepts.
QColor mix(const QColor& from, const QColor& to, double progress)
{
    const double t = std::clamp(progress, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace

// Half-way through a highlight (0.5) the border has alpha 0.275 and the circle 0.14, and the fill
// is midway between its two colours. Opacity falls from 1 at dim 0 to dimmedOpacity at dim 1.
CapabilityRow::Look CapabilityRow::lookAt(double highlight, double dim, const QColor& pointerColor)
{
    const double h = std::clamp(highlight, 0.0, 1.0);
    return {mix(PanelColors::white(0.04), withAlpha(pointerColor, 0.14), h), withAlpha(pointerColor, 0.55 * h),
            0.28 * h, 1 - (1 - dimmedOpacity) * std::clamp(dim, 0.0, 1.0)};
}

CapabilityRow::CapabilityRow(const CapabilityShowcaseItem& item, Clock& clock, bool darkScheme, QWidget* parent)
    : QWidget(parent)
    , m_highlightTween(clock)
    , m_dimTween(clock)
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 8, 11, 8);
    row->setSpacing(11);
    auto* icon = new GlassRowIcon(item.icon, 30);
    // As a child of the icon the circle is painted on top of it. The event filter lets this row
    // paint it without a widget class of its own.
    m_circle = new QWidget(icon);
    m_circle->setGeometry(icon->rect());
    m_circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_circle->installEventFilter(this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(PageChrome::text(item.title, 13, QFont::DemiBold, 1, darkScheme));
    QLabel* blurb = PageChrome::text(item.blurb, 11.5, QFont::Normal, blurbInk, darkScheme);
    blurb->setWordWrap(true);
    texts->addWidget(blurb);
    row->addLayout(texts, 1);
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
}

void CapabilityRow::setState(bool highlighted, bool dimmed, const QColor& pointerColor)
{
    m_pointerColor = pointerColor;
    if (!m_hasState) {
        m_hasState = true;
        m_highlighted = highlighted;
        m_dimmed = dimmed;
        m_highlight = highlighted ? 1 : 0;
        m_dim = dimmed ? 1 : 0;
        applyOpacity();
        return;
    }
    // A tween starts only when the flag really changes, so a repeated call, such as one that
    // brings just a new colour, doesn't restart a running animation.
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        animate(m_highlightTween, m_highlight, highlighted ? 1 : 0, ClockTween::spring(springResponse, springDamping));
    }
    if (dimmed != m_dimmed) {
        m_dimmed = dimmed;
        animate(m_dimTween, m_dim, dimmed ? 1 : 0, ClockTween::easing(QEasingCurve::InOutQuad, dimSeconds));
    }
    // A new pointer colour alone starts no tween, so the repaint is asked for here. The circle is
    // a widget of its own and needs its own request.
    update();
    m_circle->update();
}

void CapabilityRow::animate(ClockTween& tween, double& value, double target, ClockTween::Curve curve)
{
    // A change half-way continues from where the look got to.
    const double from = value;
    // The callback keeps a reference to value, which must therefore be a member of this row and
    // not a local. Turned back at 0.4 towards 0, the value is 0.2 at progress 0.5, without a jump.
    tween.start(std::move(curve), [this, &value, from, target](double progress) {
        value = from + (target - from) * progress;
        applyOpacity();
        update();
        m_circle->update();
    });
}

CapabilityRow::Look CapabilityRow::look() const
{
    return lookAt(m_highlight, m_dim, m_pointerColor);
}

void CapabilityRow::applyOpacity()
{
    const qreal opacity = look().opacity;
    m_opacity->setOpacity(opacity);
    // Drawn through the effect only while it changes anything.
    m_opacity->setEnabled(opacity < 1);
}

void CapabilityRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look now = look();
    // The half-pixel inset puts the 1-pixel border's centre line in the middle of the edge pixels;
    // on the edge itself, half of the line would be cut off.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(bounds, 12, 12);
    painter.fillPath(card, now.fill);
    if (now.border.alphaF() > 0)
        painter.strokePath(card, QPen(now.border, 1));
}

bool CapabilityRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_circle && event->type() == QEvent::Paint) {
        QPainter painter(m_circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_pointerColor, look().circleOpacity));
        painter.drawEllipse(QRectF(m_circle->rect()));
        // Returning true ends the paint event here, so the circle's own handler doesn't run after
        // it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kolvi
