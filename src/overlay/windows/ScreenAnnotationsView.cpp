/*
 * Draws one screen's marks purely from the time it is given: no timer runs here, and a mark's
 * progress follows from now and the moment its id first appeared. setAnnotations() keeps those
 * moments in m_shownAt, and drawProgress() and captionOpacity() turn them into how much of the
 * line is traced and how far its caption has faded in. Caption places are worked out for the whole
 * list at once by captionFrames(), which painting, bounds() and occupiedFrames() share, so they
 * agree for the same container size and marks.
 */
#include "overlay/windows/ScreenAnnotationsView.h"

#include "glass/ColorAlpha.h"
#include "overlay/windows/AnnotationGeometry.h"
#include "ui/PixelFont.h"

#include <QEasingCurve>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>

namespace kolvi {

namespace {

constexpr double dashedWidth = 2.5;
constexpr double solidWidth = 3;
// Dash and gap lengths in the painter's units; tracePen() converts them to pen widths.
constexpr double dashOn = 9;
constexpr double dashOff = 6;
// How much wider than the line its glow is drawn, for dashed and for solid marks.
constexpr double glowWidth = 6;
constexpr double solidGlowWidth = 5;

QFont captionFont()
{
    return pixelFont(12, QFont::DemiBold);
}

// Runs from 0 to 1 over the given seconds and stays at either end outside them. With InOutQuad,
// 0.35 of 0.7 seconds gives 0.5.
double eased(QEasingCurve::Type type, double elapsed, double seconds)
{
    if (elapsed <= 0)
        return 0;
    return elapsed >= seconds ? 1 : QEasingCurve(type).valueForProgress(elapsed / seconds);
}

QPen tracePen(const ScreenAnnotation::Kind& kind, const QColor& colour, double extraWidth)
{
    const bool dashed = AnnotationGeometry::isDashed(kind);
    QPen pen(colour, (dashed ? dashedWidth : solidWidth) + extraWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    if (dashed) {
        // A wider pen's round caps reach further into each gap: its dashes are shorter by as much and
        // start as much later, so a glow lies over the trace's dashes instead of closing their gaps.
        const double on = std::max(dashOn - extraWidth, 0.01);
        // For a glow 6 wider, the pen is 8.5 wide, a dash is 3 long and the offset of 12 puts the
        // first one at 3 to 6. Its round caps add 4.25 on each side, so it covers -1.25 to 10.25,
        // just as the line's own dash of 0 to 9 does with caps of 1.25. The floor of 0.01 above
        // keeps the dash length positive for a glow of 9 or more.
        const double period = dashOn + dashOff;
        pen.setDashPattern({on / pen.widthF(), (period - on) / pen.widthF()}); // Qt counts in pen widths
        pen.setDashOffset((period - (dashOn - on) / 2) / pen.widthF());
    }
    return pen;
}

} // namespace

// Marks are told apart by id alone: one that comes back with changed geometry but the same id goes
// on where it was, while a new id starts from nothing.
void ScreenAnnotationsView::setAnnotations(const QList<ScreenAnnotation>& annotations, double now)
{
    QSet<QUuid> present;
    for (const ScreenAnnotation& annotation : annotations) {
        present.insert(annotation.id);
        if (!m_shownAt.contains(annotation.id))
            m_shownAt.insert(annotation.id, now);
    }
    // Forgetting the marks that left keeps the table small, and makes a mark that returns later be
    // traced again.
    m_shownAt.removeIf([&present](const auto& entry) { return !present.contains(entry.key()); });
    m_annotations = annotations;
}

double ScreenAnnotationsView::shownAt(const ScreenAnnotation& annotation) const
{
    // An id that setAnnotations() hasn't taken gives 0, which would count the time from the
    // clock's zero.
    return m_shownAt.value(annotation.id);
}

double ScreenAnnotationsView::drawProgress(const ScreenAnnotation& annotation, double now) const
{
    // A mark first shown at second 10 with a delay of 1 is traced from 11 to 11.7; its caption
    // fades in from 11.55 to 11.8.
    return eased(QEasingCurve::InOutQuad, now - shownAt(annotation) - annotation.appearDelay, traceSeconds);
}

double ScreenAnnotationsView::captionOpacity(const ScreenAnnotation& annotation, double now) const
{
    return eased(QEasingCurve::OutQuad, now - shownAt(annotation) - annotation.appearDelay - captionLagSeconds,
                 captionFadeSeconds);
}

bool ScreenAnnotationsView::isRevealing(double now) const
{
    // Asking the captions is enough: they end 0.8 seconds after the delay, the trace after 0.7.
    // The opacity depends on time only, so this also holds for a mark without a caption, and a
    // mark still waiting for its delay counts as revealing.
    return std::any_of(m_annotations.begin(), m_annotations.end(),
                       [this, now](const ScreenAnnotation& annotation) { return captionOpacity(annotation, now) < 1; });
}

void ScreenAnnotationsView::paint(QPainter& painter, QSizeF container, double now, bool composited) const
{
    // Frames and marks are matched by index, so a mark without a caption must keep its empty frame
    // in the list.
    const QList<QRectF> captions = captionFrames(container);
    for (qsizetype i = 0; i < m_annotations.size(); ++i)
        paintMark(painter, m_annotations[i], captions[i], now, composited);
}

void ScreenAnnotationsView::paintMark(QPainter& painter, const ScreenAnnotation& annotation, const QRectF& captionFrame,
                                      double now, bool composited) const
{
    const double progress = drawProgress(annotation, now);
    if (progress <= 0)
        return; // invisible until its trace begins
    const QPainterPath trace = AnnotationGeometry::trimmed(AnnotationGeometry::outline(annotation.kind), progress);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (composited) {
        // The mark fades in as it is traced, inside a soft glow of its colour.
        painter.setOpacity(progress);
        const QColor glow = withAlpha(accentColor, 0.55f * 0.35f);
        const double glowRadius = AnnotationGeometry::isDashed(annotation.kind) ? glowWidth : solidGlowWidth;
        // The glow is drawn first so that the line lies on top of it.
        painter.setPen(tracePen(annotation.kind, glow, glowRadius));
        painter.drawPath(trace);
    }
    painter.setPen(tracePen(annotation.kind, accentColor, 0));
    painter.drawPath(trace);
    painter.restore();

    const QString caption = annotation.caption();
    const double opacity = captionOpacity(annotation, now);
    // Without compositing the caption isn't faded but appears whole once its opacity reaches one
    // half, about 0.07 seconds into the fade.
    if (caption.isEmpty() || opacity <= 0 || (!composited && opacity < 0.5))
        return;
    painter.save();
    if (composited)
        painter.setOpacity(opacity);
    paintCaption(painter, caption, captionFrame, composited);
    painter.restore();
}

QList<QRectF> ScreenAnnotationsView::captionFrames(QSizeF container) const
{
    const QFontMetricsF metrics(captionFont());
    QList<std::pair<ScreenAnnotation::Kind, QSizeF>> captions;
    for (const ScreenAnnotation& annotation : m_annotations) {
        // A caption gets 9 of padding at each side and 4 above and below: text of 50 by 15 takes
        // 68 by 23. An empty caption passes an empty size and so keeps its place in the list.
        const QString caption = annotation.caption();
        const QSizeF text = metrics.size(Qt::TextSingleLine, caption);
        captions.append(
            {annotation.kind, caption.isEmpty() ? QSizeF() : QSizeF(text.width() + 2 * 9, text.height() + 2 * 4)});
    }
    return AnnotationGeometry::captionFrames(captions, container);
}

// Takes no time, so marks that are still waiting or half traced count with their whole outline.
// With the present widths the reach is 4.25, half of the dashed glow's 8.5.
QList<QRectF> ScreenAnnotationsView::occupiedFrames(QSizeF container) const
{
    // Half the widest pen, glow included.
    constexpr double lineReach = std::max(dashedWidth + glowWidth, solidWidth + solidGlowWidth) / 2;
    QList<QRectF> occupied;
    for (const QRectF& caption : captionFrames(container)) {
        if (!caption.isEmpty())
            occupied.append(caption);
    }
    for (const ScreenAnnotation& annotation : m_annotations)
        occupied.append(AnnotationGeometry::strokeFrames(annotation.kind, lineReach));
    return occupied;
}

void ScreenAnnotationsView::paintCaption(QPainter& painter, const QString& text, const QRectF& rect, bool composited)
{
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    if (composited) {
        // The shadow is translucent and sits one unit lower and one wider on each side, so it
        // shows below and beside the pill but not above it.
        painter.setBrush(QColor(0, 0, 0, 64));
        painter.drawRoundedRect(rect.translated(0, 1).adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
    painter.setBrush(accentColor);
    painter.drawRoundedRect(rect, radius, radius);
    painter.setPen(Qt::white);
    // Has to be the font captionFrames() measured with, or the text would no longer fit its frame.
    painter.setFont(captionFont());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

QRectF ScreenAnnotationsView::bounds(QSizeF container) const
{
    QRectF all;
    // The margin of 10 leaves room for the widest glow, which reaches 4.25 past the outline. It is
    // added before the union because a single point's rectangle is null and would be ignored.
    for (const ScreenAnnotation& annotation : m_annotations)
        all |= AnnotationGeometry::outline(annotation.kind).boundingRect().adjusted(-10, -10, 10, 10);
    for (const QRectF& caption : captionFrames(container)) {
        // The shadow reaches 1 past the sides and 2 past the bottom; this leaves one unit more.
        if (!caption.isEmpty())
            all |= caption.adjusted(-2, -2, 2, 3);
    }
    return all;
}

} // namespace kolvi
