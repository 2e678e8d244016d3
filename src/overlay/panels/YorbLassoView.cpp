/*
 * Records where the pointer goes and paints it as a curve that fades with age. One timer polls the
 * pointer and appends points; a slower one drops expired points and repaints. Whenever the trail
 * changes, the stroke's outline goes out through drawnRegionChanged. Points are stored with y up
 * and flipped only when a curve is built. allDrawnPoints keeps the whole gesture, which the trail
 * forgets as it fades.
 */
#include "overlay/panels/YorbLassoView.h"

#include "glass/ColorAlpha.h"

#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

constexpr qreal lineWidth = 3;
constexpr qreal glowBlur = 10;

} // namespace

YorbLassoView::YorbLassoView(const QRectF& screenFrame, Clock& clock, PointerSource pointer, QWidget* parent)
    : QWidget(parent)
    , m_screenFrame(screenFrame)
    , m_clock(clock)
    , m_pointer(std::move(pointer))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    resize(screenFrame.size().toSize());
}

double YorbLassoView::segmentAlpha(double age)
{
    // Full for 0.35 s, then linear over 0.45 s: at 0.575 s this gives 1 - 0.225 / 0.45 = 0.5. Past
    // 0.8 s it turns negative, which the cut-off below makes 0.
    const double alpha = age <= fadeHold ? 1.0 : 1.0 - (age - fadeHold) / fadeOut;
    return alpha <= 0.01 ? 0.0 : alpha;
}

double YorbLassoView::now() const
{
    return std::chrono::duration<double>(m_clock.monotonic()).count();
}

void YorbLassoView::pointerMoved(const QPointF& position)
{
    // Measured from the last point still in the trail; once the trail has faded away, the next
    // position is kept however near it is.
    if (!m_trail.isEmpty() && QLineF(m_trail.last().position, position).length() < minimumStep)
        return;
    m_trail.append({position, now()});
    m_allDrawnPoints.append(position);
    announceDrawnRegion();
    update();
}

void YorbLassoView::startFadeTimer()
{
    stopFadeTimer();
    m_fadeTimer = m_clock.repeat(fadeInterval, this, [this] { prune(); });
    // The pointer is read wherever it is, over this window or not: the window may be shaped to the
    // trail alone.
    m_pointerTimer = m_clock.repeat(pointerInterval, this, [this] { followPointer(); });
}

void YorbLassoView::stopFadeTimer()
{
    m_fadeTimer.cancel();
    m_pointerTimer.cancel();
}

void YorbLassoView::followPointer()
{
    const QPointF global = m_pointer();
    // A resting pointer adds no points, so its trail can fade out.
    if (m_lastPointer == global)
        return;
    m_lastPointer = global;
    // With y up, topLeft() holds the frame's smallest x and y, its bottom-left corner, so the
    // difference is in view space.
    pointerMoved(global - m_screenFrame.topLeft());
}

void YorbLassoView::prune()
{
    const double t = now();
    const auto before = m_trail.size();
    // The same 0.8 s at which segmentAlpha reaches 0, so no point is dropped while it still shows.
    m_trail.removeIf([t](const TrailPoint& point) { return t - point.birth >= fadeHold + fadeOut; });
    if (m_trail.size() != before)
        announceDrawnRegion();
    // Needed even when nothing was dropped, since opacity changes with age.
    update();
}

QPointF YorbLassoView::toWidget(const QPointF& viewPoint) const
{
    return {viewPoint.x(), height() - viewPoint.y()};
}

QPainterPath YorbLassoView::segment(qsizetype i) const
{
    // A smooth curve through the midpoints, bent at each recorded point.
    const qsizetype n = m_trail.size();
    auto at = [this](qsizetype k) { return toWidget(m_trail[k].position); };
    const QPointF control = at(i);
    // Inner segments run from midpoint to midpoint, so each starts where the one before ended; the
    // first starts at point 0 and the last ends at the newest point. i must lie between 1 and n -
    // 1.
    const QPointF start = i == 1 ? at(0) : (at(i - 1) + control) / 2;
    const QPointF end = i == n - 1 ? control : (control + at(i + 1)) / 2;
    QPainterPath path(start);
    // A quadratic curve written as a cubic: both cubic controls lie two thirds of the way to the
    // single control point.
    path.cubicTo(start + 2.0 / 3 * (control - start), end + 2.0 / 3 * (control - end), end);
    return path;
}

void YorbLassoView::announceDrawnRegion()
{
    // The band of the stroke itself: where nothing composites the window shows only that, since
    // anything transparent around it would paint black.
    QPainterPath curve;
    for (qsizetype i = 1; i < m_trail.size(); ++i)
        curve.addPath(segment(i));
    QPainterPathStroker band;
    band.setWidth(lineWidth + 4);
    band.setCapStyle(Qt::RoundCap);
    band.setJoinStyle(Qt::RoundJoin);
    emit drawnRegionChanged(
        curve.isEmpty() ? QRegion() : QRegion(band.createStroke(curve).toFillPolygon().toPolygon(), Qt::WindingFill));
}

void YorbLassoView::keyPressEvent(QKeyEvent* event)
{
    // Escape abandons the gesture; every other key stays here.
    if (event->key() == Qt::Key_Escape && onCancel)
        onCancel();
}

void YorbLassoView::paintEvent(QPaintEvent*)
{
    const qsizetype n = m_trail.size();
    if (n < 2)
        return;
    const double t = now();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 1; i < n; ++i) {
        const double alpha = segmentAlpha(t - m_trail[i].birth);
        if (alpha <= 0)
            continue;
        const QPainterPath segment = this->segment(i);
        // The glow: the same stroke widened and faint beneath.
        painter.setPen(QPen(withAlpha(strokeColor, alpha * 0.85 * 0.35), lineWidth + glowBlur, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(segment);
        painter.setPen(QPen(withAlpha(strokeColor, alpha), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(segment);
    }
}

} // namespace kolvi
