/*
 * Turns hover changes into a value eased between 0 and 1, announced by signals for the view to
 * repaint from.
 */
#include "panel/kit/HoverProgress.h"

#include <QPointF>

namespace kolvi {

HoverProgress::HoverProgress(double seconds, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_seconds(seconds)
    , m_tween(clock)
{
}

QEasingCurve HoverProgress::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

void HoverProgress::setHovering(bool hovering)
{
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    emit isHoveringChanged();
    // Leaving at 0.6 runs from 0.6 down to 0, so progress 0.5 gives 0.3; the duration stays
    // m_seconds however short the way.
    const double from = m_value;
    const double to = hovering ? 1 : 0;
    m_tween.start(ClockTween::easing(easeOut(), m_seconds), [this, from, to](double progress) {
        m_value = from + (to - from) * progress;
        emit valueChanged();
    });
}

} // namespace kolvi
