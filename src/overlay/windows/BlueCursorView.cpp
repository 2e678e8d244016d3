/*
 * Draws one screen's marks and cursor and keeps them moving on the clock. Changes in
 * CompanionCursor or the shared state arrive at refresh() and takeAnnotations(), which give the
 * animated values new targets and call keepAnimating(). That runs frame() at once and repeats it
 * by timer until everything has settled. frame() marks the changed parts for repainting, and
 * paintEvent() then reads the animated values at the current time. Without compositing, frame()
 * also runs the same paint methods into an image to find the region the view covers. That region
 * and the painting both leave out the area under the panel.
 */
#include "overlay/windows/BlueCursorView.h"

#include "glass/ColorAlpha.h"
#include "overlay/windows/CursorOverlayState.h"
#include "overlay/windows/CursorPlacement.h"
#include "ui/CoveredArea.h"
#include "ui/HexColor.h"
#include "ui/PixelFont.h"

#include <QBitmap>
#include <QConicalGradient>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace kolvi {

namespace {

using Mode = CompanionCursor::PoclaNavigationMode;
using VoiceMode = CursorOverlayState::VoiceMode;

constexpr AnimatedValue::Spring followSpring{0.2, 0.6};
constexpr AnimatedValue::Spring intensitySpring{0.35, 0.8};
constexpr AnimatedValue::Spring bubbleSpring{0.4, 0.6};

QFont bubbleFont()
{
    return pixelFont(11, QFont::Medium);
}

// A soft disc: colour at the given opacity out to radius, fading to nothing over blur.
void paintHalo(QPainter& painter, QPointF centre, double radius, double blur, const QColor& colour, double opacity)
{
    // The gradient spans radius and blur together, and two stops of equal opacity keep the middle
    // flat: with 7 and 7 the colour holds up to 0.5 of the way and then fades. An outer radius of
    // zero would break the division.
    const double outer = radius + blur;
    if (outer <= 0)
        return;
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, withAlpha(colour, opacity));
    gradient.setColorAt(std::clamp(radius / outer, 0.0, 1.0), withAlpha(colour, opacity));
    gradient.setColorAt(1, withAlpha(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

} // namespace

BlueCursorView::BlueCursorView(const QRectF& screenFrame, CursorOverlayState& state, Clock& clock,
                               CompanionCursor::PointerSource pointer, bool composited, YorbDebugLog* log,
                               QWidget* parent)
    : QWidget(parent)
    , m_screenFrame(screenFrame)
    , m_state(state)
    , m_clock(clock)
    , m_composited(composited)
    , m_cursor(screenFrame, state, clock, std::move(pointer), log)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Voice mode and audio level have no connection to this view: CompanionCursor takes them in
    // first and then emits changed(), so refresh() reads an intensity that is already up to date.
    connect(&m_cursor, &CompanionCursor::changed, this, &BlueCursorView::refresh);
    connect(&m_state, &CursorOverlayState::screenAnnotationsChanged, this, &BlueCursorView::takeAnnotations);
    // The panel's place is left to it.
    connect(&CoveredArea::shared(), &CoveredArea::regionChanged, this, [this] {
        // Both the painting and the reported region leave out the covered area, so each has to be
        // done again when it changes.
        update();
        updateDrawnRegion();
    });
    connect(&m_state, &CursorOverlayState::cursorColorChanged, this, [this] {
        update(); // the marks take the colour too
        refresh();
    });
}

double BlueCursorView::now() const
{
    return double(m_clock.monotonic().count()) / 1000;
}

void BlueCursorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, but the spinner's time base and the cursor's start are set
    // up once. The flag is set before the calls below because takeAnnotations() returns early
    // without it and keepAnimating() starts no timer.
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    m_spinnerStart = now();
    takeAnnotations();
    m_cursor.appear();
}

void BlueCursorView::takeAnnotations()
{
    if (!m_hasAppeared)
        return; // marks start revealing when the view first shows
    QList<ScreenAnnotation> own;
    for (const ScreenAnnotation& annotation : m_state.screenAnnotations()) {
        // Every screen's view gets the full list and keeps the marks whose display frame equals
        // its own exactly.
        if (annotation.displayFrame == m_screenFrame)
            own.append(annotation);
    }
    // The old bounds have to be read before setAnnotations() replaces the marks, or those that
    // leave would stay on the screen.
    update(m_annotations.bounds(size()).toAlignedRect()); // where the marks leaving were
    m_annotations.setAnnotations(own, now());
    m_annotationsRegionIsStale = true;
    keepAnimating();
}

void BlueCursorView::retarget(AnimatedValue& value, double target, AnimatedValue::Curve curve)
{
    // refresh() runs at every change of the cursor, mostly with the same targets. Starting again
    // each time would keep resetting the start time, and an eased value would hardly get on.
    if (value.target() != target)
        value.animate(target, now(), curve);
}

void BlueCursorView::retarget(AnimatedValue& value, double target, AnimatedValue::Spring spring)
{
    if (value.target() != target)
        value.animate(target, now(), spring);
}

void BlueCursorView::refresh()
{
    const QPointF position = m_cursor.cursorPosition();
    const bool processing = m_state.voiceMode() == VoiceMode::processing;
    const bool shown = m_cursor.shouldShowCursor();
    // At most one of the two has a target above zero, so a change of voice mode fades one out
    // while the other fades in at the same place.
    const double dot = shown && !processing ? m_cursor.cursorOpacity() : 0;
    const double spinner = shown && processing ? m_cursor.cursorOpacity() : 0;
    // CompanionCursor sets its position before it raises its opacity, so the first opacity above
    // zero comes with a position that is valid. Until then there is nothing worth placing.
    if (!m_isPlaced && m_cursor.cursorOpacity() > 0) {
        // The dot appears where it is, without animation.
        m_isPlaced = true;
        m_x.set(position.x());
        m_y.set(position.y());
        m_dotOpacity.set(dot);
        m_spinnerOpacity.set(spinner);
    } else if (m_cursor.mode() == Mode::followingCursor) {
        // While following, the dot trails the mouse on a spring, so the drawn position may differ
        // from the one CompanionCursor holds.
        retarget(m_x, position.x(), followSpring);
        retarget(m_y, position.y(), followSpring);
    } else {
        // Flights are computed frame by frame.
        m_x.set(position.x());
        m_y.set(position.y());
    }
    retarget(m_dotOpacity, dot, AnimatedValue::Curve{QEasingCurve::InQuad, 0.25});
    retarget(m_spinnerOpacity, spinner, AnimatedValue::Curve{QEasingCurve::InQuad, 0.15});
    const double intensity = m_cursor.smoothedVoiceAudioIntensity();
    // On leaving listening, CompanionCursor drops its intensity to zero at once; the easing here
    // is what lets the glow die down over 0.6 seconds.
    if (m_state.voiceMode() == VoiceMode::listening)
        retarget(m_intensity, intensity, intensitySpring);
    else
        retarget(m_intensity, intensity, AnimatedValue::Curve{QEasingCurve::OutQuad, 0.6});
    retarget(m_bubbleScale, m_cursor.navigationBubbleScale(), bubbleSpring);
    retarget(m_bubbleOpacity, m_cursor.navigationBubbleOpacity(), AnimatedValue::Curve{QEasingCurve::OutQuad, 0.5});
    keepAnimating();
}

bool BlueCursorView::isAnimating(double now) const
{
    for (const AnimatedValue* value :
         {&m_x, &m_y, &m_dotOpacity, &m_spinnerOpacity, &m_intensity, &m_bubbleScale, &m_bubbleOpacity}) {
        if (!value->isSettled(now))
            return true;
    }
    // The spinner turns with the time and not through an animated value, so it keeps the frames
    // coming for as long as it is wanted, even when every value has settled.
    return m_spinnerOpacity.target() > 0 || m_annotations.isRevealing(now);
}

void BlueCursorView::keepAnimating()
{
    // The direct call shows a change without waiting for the next tick, and also covers changes
    // that need no animation at all.
    frame();
    if (!m_frameTimer.isActive() && m_hasAppeared && isAnimating(now()))
        m_frameTimer = m_clock.repeat(CompanionCursor::followInterval, this, [this] { frame(); });
}

void BlueCursorView::frame()
{
    const double time = now();
    // The cursor's previous bounds are repainted along with the new ones, since otherwise it would
    // leave a trail behind it.
    const QRect cursor = cursorBounds(time).toAlignedRect();
    // The window covers the whole screen: a frame repaints only where something may have changed.
    QRegion changed = QRegion(cursor) | m_paintedCursorBounds;
    const bool revealing = m_annotations.isRevealing(time);
    if (revealing || m_annotationsWereRevealing)
        changed |= m_annotations.bounds(size()).toAlignedRect();
    m_annotationsWereRevealing = revealing;
    m_paintedCursorBounds = cursor;
    update(changed);
    updateDrawnRegion();
    // The timer stops itself once nothing moves, so a resting overlay costs no repaints;
    // keepAnimating() starts it again at the next change.
    if (m_frameTimer.isActive() && !isAnimating(now())) {
        m_frameTimer.cancel();
    }
}

double BlueCursorView::drawnOpacity(double opacity) const
{
    if (m_composited)
        return opacity;
    // A fade becomes a switch at the halfway mark: 0.6 is drawn solid and 0.4 not at all, because
    // half-transparent pixels can't be blended with the screen here.
    return opacity >= 0.5 ? 1 : 0;
}

void BlueCursorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the pixels, while drawing transparent over them in the normal mode
    // would change nothing. The clip is set after this fill, so the area under the panel is
    // cleared too.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRegion(QRegion(rect()) - coveredHere());
    paintScene(painter, now());
}

QRegion BlueCursorView::coveredHere() const
{
    // The shared region is in global coordinates: for a view whose origin is at (1920, 0), a
    // covered area starting at x = 2000 starts at 80 here.
    return CoveredArea::shared().region().translated(-mapToGlobal(QPoint(0, 0)));
}

void BlueCursorView::paintScene(QPainter& painter, double now) const
{
    // Soft edges only where the screen shows through; otherwise every drawn pixel is solid.
    painter.setRenderHint(QPainter::Antialiasing, m_composited);
    m_annotations.paint(painter, size(), now, m_composited);
    paintCursorLayers(painter, now);
}

void BlueCursorView::paintCursorLayers(QPainter& painter, double now) const
{
    // One position serves all layers, so the bubble, ring, dot and spinner stay together even
    // while the spring lags behind the mouse.
    const QPointF position(m_x.value(now), m_y.value(now));
    if (m_cursor.mode() == Mode::pointingAtTarget) {
        // Beneath the bubble, so the ring never hides a letter of it.
        paintRing(painter, position);
        paintBubble(painter, position, now);
    }
    paintDot(painter, position, now);
    paintSpinner(painter, position, now);
}

QRectF BlueCursorView::bubbleRect(QPointF position) const
{
    const QSizeF text = QFontMetricsF(bubbleFont()).size(Qt::TextSingleLine, m_cursor.navigationBubbleText());
    // Leaves 8 on the left and right and 4 above and below the text. The text grows as it is
    // typed, so the frame is worked out anew at each paint and can change its place.
    const QSizeF bubble(text.width() + 16, text.height() + 8);
    QList<QRectF> occupied = m_annotations.occupiedFrames(QSizeF(size()));
    // Nothing is drawn where the panel is: a bubble placed there would never be seen.
    for (const QRect& covered : coveredHere())
        occupied.append(covered);
    return CursorPlacement::bubbleFrame(position, bubble, QSizeF(size()), occupied);
}

void BlueCursorView::paintBubble(QPainter& painter, QPointF position, double now) const
{
    const double opacity = drawnOpacity(m_bubbleOpacity.value(now));
    if (m_cursor.navigationBubbleText().isEmpty() || opacity <= 0)
        return;
    const QColor colour = m_state.cursorColor();
    const double scale = m_bubbleScale.value(now);
    const QRectF rect = bubbleRect(position);
    painter.save();
    painter.setOpacity(opacity);
    // Moving the origin to the bubble's centre and back makes it grow from its middle; scaling
    // alone would also shift it relative to the view's corner.
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
    painter.setPen(Qt::NoPen);
    if (m_composited) {
        // A strong glow while the bubble pops in, a light one at rest.
        const double glow = 6 + 16 * (1 - scale);
        // At half size the glow reaches 14 with strength 1, at full size 6 with strength 0.5.
        const double strength = std::clamp(1.5 - scale, 0.0, 1.0);
        // The widest ring comes first and the narrower ones lie over it, so the faint layers add
        // up towards the bubble. At rest they reach out by 6, 4 and 2.
        for (int ring = 3; ring >= 1; --ring) {
            const double grow = glow * ring / 3;
            painter.setBrush(withAlpha(colour, strength * 0.18));
            painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), 6 + grow, 6 + grow);
        }
    }
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, 6, 6);
    painter.setPen(Qt::white);
    painter.setFont(bubbleFont());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m_cursor.navigationBubbleText());
    painter.restore();
}

void BlueCursorView::paintRing(QPainter& painter, QPointF position) const
{
    // The ring's opacity peaks at 0.7, so the usual threshold of one half would show it for less
    // than a third of each pulse. With 0.2 it is drawn for about 71 % of it.
    const double opacity = m_composited ? m_cursor.pulsingRingOpacity() : (m_cursor.pulsingRingOpacity() > 0.2 ? 1 : 0);
    if (opacity <= 0)
        return;
    const double radius = m_cursor.pulsingRingRadius();
    painter.save();
    painter.setOpacity(opacity);
    painter.setPen(QPen(m_state.cursorColor(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(position, radius, radius);
    painter.restore();
}

void BlueCursorView::paintDot(QPainter& painter, QPointF position, double now) const
{
    const double opacity = drawnOpacity(m_dotOpacity.value(now));
    if (opacity <= 0)
        return;
    const QColor colour = m_state.cursorColor();
    // A value below zero would shrink the core under its resting size, so it counts as silence.
    const double i = std::max(0.0, m_intensity.value(now));
    const double s = m_cursor.flightScale();
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(position);
    painter.scale(s, s);
    // This is a diameter: 10 at rest and 13 at full intensity.
    const double core = 10 + 3 * i;
    if (m_composited) {
        // The terms with s - 1 vanish outside a flight. At rest the first halo has radius 9.5,
        // blur 5 and opacity 0.34; at full intensity 23.5, 9 and 0.79.
        paintHalo(painter, {}, (19 + 28 * i + 24 * (s - 1)) / 2, 5 + 4 * i, colour, 0.34 + 0.45 * i + 0.5 * (s - 1));
        paintHalo(painter, {}, core / 2, 14 + 10 * i, colour, 0.35);
        paintHalo(painter, {}, core / 2, 9 + 12 * i + 20 * (s - 1), colour, 0.6);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(), core / 2, core / 2);
    painter.restore();
}

void BlueCursorView::paintSpinner(QPainter& painter, QPointF position, double now) const
{
    const double opacity = drawnOpacity(m_spinnerOpacity.value(now));
    if (opacity <= 0)
        return;
    static const QColor blue = HexColor::fromHex(u"#3380FF");
    // One second after the start is 1.25 turns, of which the 0.25 left over rotates by 90 degrees.
    // The start is the view's first showing, not the beginning of the processing.
    const double turns = std::fmod((now - m_spinnerStart) / spinnerTurnSeconds, 1.0);
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(position);
    painter.rotate(360 * turns);
    if (m_composited) {
        paintHalo(painter, {}, 7, 7, blue, 0.3);
    }
    QConicalGradient gradient(QPointF(), 0);
    // Qt's angle runs counter-clockwise; the arc brightens clockwise.
    gradient.setColorAt(0, blue);
    gradient.setColorAt(1, withAlpha(blue, 0));
    QPen pen(m_composited ? QBrush(gradient) : QBrush(blue), 2.5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // drawArc() counts in sixteenths of a degree, and negative values run clockwise: the arc
    // starts at 54 degrees and spans 252.
    painter.setBrush(Qt::NoBrush);
    // From 15 % to 85 % of the circle, clockwise from three o'clock.
    painter.drawArc(QRectF(-7, -7, 14, 14), int(-0.15 * 360 * 16), int(-0.7 * 360 * 16));
    painter.restore();
}

QRectF BlueCursorView::cursorBounds(double now) const
{
    const QPointF position(m_x.value(now), m_y.value(now));
    // Has to enclose whatever paintCursorLayers() draws around the position, or frame() would
    // leave remains of it. At full intensity the widest halo reaches 32.5, and the painter's
    // flight scale enlarges it, so the reach grows along. A scale below 1 doesn't reduce it.
    const double reach = 70 * std::max(1.0, m_cursor.flightScale());
    QRectF bounds(position - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    // The margin of 30 takes in the bubble's glow, which reaches 14 at half size.
    if (!m_cursor.navigationBubbleText().isEmpty())
        bounds |= bubbleRect(position).adjusted(-30, -30, 30, 30);
    return bounds;
}

QRegion BlueCursorView::regionDrawnBy(const QRectF& bounds, const std::function<void(QPainter&)>& paint) const
{
    // Cropping to the view keeps the image small, and a cursor wholly outside it yields an empty
    // region instead of an image without a size.
    const QRect box = bounds.toAlignedRect() & rect();
    if (box.isEmpty())
        return {};
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The painter is shifted so that the paint methods can go on using view coordinates, and the
    // finished region is shifted back by the same amount.
    painter.translate(-box.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint(painter);
    // The painter has to let go of the image before its pixels are read.
    painter.end();
    return QRegion(QBitmap::fromImage(image.createAlphaMask())).translated(box.topLeft());
}

void BlueCursorView::updateDrawnRegion()
{
    if (m_composited)
        return;
    const double time = now();
    // The marks change only while they are revealed; the cursor moves all the time.
    if (m_annotationsRegionIsStale) {
        // The marks' region is cached, as rendering it at every cursor move would be costly. It
        // stays stale during a reveal, so the first frame after the end renders the finished marks
        // once more and then keeps them.
        m_annotationsRegion = regionDrawnBy(m_annotations.bounds(size()), [this, time](QPainter& painter) {
            m_annotations.paint(painter, size(), time, false);
        });
        m_annotationsRegionIsStale = m_annotations.isRevealing(time);
    }
    const QRegion region =
        (m_annotationsRegion
         | regionDrawnBy(cursorBounds(time), [this, time](QPainter& painter) { paintCursorLayers(painter, time); }))
        - coveredHere();
    // Frames that change nothing in the shape stay silent. The new region is stored before the
    // signal, so a receiver that asks drawnRegion() gets the same one.
    if (region == m_drawnRegion)
        return;
    m_drawnRegion = region;
    emit drawnRegionChanged(region);
}

} // namespace kolvi
