/*
 * Draws a faint ring with a stronger arc on it, whose angle is read from the clock at each paint.
 * The timer started on show only asks for repaints, so a late frame makes the turn less smooth but
 * not slower. Hiding cancels the timer.
 */
#include "panel/kit/PanelSpinner.h"

#include "glass/ColorAlpha.h"

#include <QPainter>

namespace kolvi {

PanelSpinner::PanelSpinner(qreal diameter, QColor color, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(color)
    , m_clock(clock)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qCeil(diameter), qCeil(diameter));
    setAccessibleName(QStringLiteral("Loading"));
}

QSize PanelSpinner::sizeHint() const
{
    return QSize(qCeil(m_diameter), qCeil(m_diameter));
}

void PanelSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Turns only while it can be seen.
    m_frames = m_clock.repeat(std::chrono::milliseconds(33), this, [this] { update(); });
}

void PanelSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames.cancel();
}

void PanelSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max<qreal>(1.5, m_diameter / 9);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(withAlpha(m_color, m_color.alphaF() * 0.25), pen));
    painter.drawEllipse(ring);
    const qint64 turn = m_clock.monotonic().count() % 1000;
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so the
    // minus sign turns the arc clockwise and the 90 added below starts it from twelve. A turn of
    // 250 gives -90 degrees, and the arc then spans 0 to 100 degrees.
    const int start = -static_cast<int>(turn * 360 / 1000) * 16;
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start + 90 * 16, 100 * 16);
}

} // namespace kolvi
