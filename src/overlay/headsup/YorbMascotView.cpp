/*
 * Draws a small animated character and drives its motion from the voice state, the pointer and
 * clicks. Setters, events and timer callbacks give AnimatedValue members new targets; painting
 * calls pose(), which samples them at one time, and draws the result. Being shown starts the
 * breathing, the glow, the blink loop and the frame timer, and being hidden stops the timers.
 * Blinking, poking, gaze and voice state share the two eye flags, which change through setEyes so
 * that the fade between the two kinds of eyes follows them.
 */
#include "overlay/headsup/YorbMascotView.h"

#include "glass/ColorAlpha.h"
#include "overlay/headsup/MascotBodyShape.h"
#include "overlay/headsup/MascotSmilingEyeShape.h"
#include "ui/HexColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace kolvi {

namespace {

constexpr std::chrono::milliseconds frameInterval{16};
constexpr QSizeF characterSize{118, 108};

using Curve = AnimatedValue::Curve;

Curve easeInOut(double seconds)
{
    return Curve{QEasingCurve::InOutQuad, seconds};
}

Curve easeOut(double seconds)
{
    return Curve{QEasingCurve::OutQuad, seconds};
}

// Same easing as easeInOut, but with the flag that makes the motion swing back and forth instead
// of stopping at its target.
Curve swing(double seconds)
{
    return Curve{QEasingCurve::InOutQuad, seconds, 0, true};
}

std::chrono::milliseconds milliseconds(double seconds)
{
    // Rounds to the nearest millisecond rather than cutting off, so a product that lands just
    // below a whole number does not lose one: 0.16 s gives 160 ms.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// The mascot's colours, made once and shared by every mascot.
struct Palette {
    QColor bodyTop = HexColor::fromHex(u"#9BEFC8");
    QColor bodyMiddle = HexColor::fromHex(u"#6FDCAE");
    QColor bodyBottom = HexColor::fromHex(u"#4BC49E");
    QColor eyes = HexColor::fromHex(u"#1E2B27");
    QColor catchLight = QColor::fromRgbF(1, 1, 1, 0.91f);
    QColor glowCentre = withAlpha(HexColor::fromHex(u"#78E9BC"), 0.33);
    QColor glowMiddle = withAlpha(HexColor::fromHex(u"#5FD6A8"), 0.16);
    // The same colour as glowMiddle, so only the opacity changes towards the rim.
    QColor glowEdge = withAlpha(HexColor::fromHex(u"#5FD6A8"), 0);
    static const Palette& shared()
    {
        // Built on the first call, so the hex strings are parsed once and not at each frame.
        static const Palette palette;
        return palette;
    }
};

// How the character breathes in each voice state: the stretch and the length of one swing.
struct Breath {
    double amount;
    double seconds;
};

Breath breathFor(CompanionVoiceState state)
{
    switch (state) {
    case CompanionVoiceState::idle:
        return {0.028, 2.7};
    case CompanionVoiceState::listening:
        return {0.045, 1.45};
    case CompanionVoiceState::processing:
        return {0.03, 2.0};
    case CompanionVoiceState::responding:
        return {0.026, 1.3};
    case CompanionVoiceState::awaitingUserStep:
        return {0.038, 1.7};
    }
    // Reached only by a value outside the enumerators; it breathes like idle.
    return {0.028, 2.7};
}

// Rotates by degrees about the bottom centre of rect.
void rotateAboutBottomCentre(QPainter& painter, const QRectF& rect, double degrees)
{
    const QPointF anchor(rect.center().x(), rect.bottom());
    painter.translate(anchor);
    painter.rotate(degrees);
    painter.translate(-anchor);
}

// The painter applies the last transform to the points first: the anchor moves to the origin, the
// scale acts there, and the anchor moves back. The bottom edge therefore stays where it is while
// the top moves.
void scaleAboutBottomCentre(QPainter& painter, const QRectF& rect, double sx, double sy)
{
    const QPointF anchor(rect.center().x(), rect.bottom());
    painter.translate(anchor);
    painter.scale(sx, sy);
    painter.translate(-anchor);
}

} // namespace

// One squash of the poke: the body's scale and how long it takes to get there.
struct YorbMascotView::PokeStep {
    double scaleX;
    double scaleY;
    double seconds;
};

// The clock is held by reference and must outlive the view. An empty random source is replaced by
// Qt's global generator, so m_random can be called without a check; passing one in makes the
// blinks predictable.
YorbMascotView::YorbMascotView(CompanionVoiceState voiceState, std::optional<QPointF> pointerLocation, Clock& clock,
                               RandomSource random, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_random(random ? std::move(random) : RandomSource([] { return QRandomGenerator::global()->generateDouble(); }))
    , m_voiceState(voiceState)
    , m_pointerLocation(pointerLocation)
{
    setFixedSize(frameSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
}

YorbMascotView::~YorbMascotView() = default;

double YorbMascotView::now() const
{
    // Converted to double before the division to keep the fraction: 1500 ms becomes 1.5 s. Every
    // animation here starts from this time base.
    return double(m_clock.monotonic().count()) / 1000;
}

void YorbMascotView::setVoiceState(CompanionVoiceState state)
{
    // Without this return, repeating the current state would set the breath and the glow back to
    // rest and make them jump.
    if (state == m_voiceState)
        return;
    // Stored first, because the three calls below read m_voiceState to choose their motion.
    m_voiceState = state;
    startBreathing();
    startGlowPulse();
    applyVoiceStateMotion();
}

void YorbMascotView::setPointerLocation(std::optional<QPointF> location)
{
    if (location == m_pointerLocation)
        return;
    m_pointerLocation = location;
    updateGaze(location);
}

YorbMascotView::Pose YorbMascotView::pose() const
{
    // One time for all values, so motions started together stay in step within a frame.
    const double time = now();
    Pose pose;
    pose.breathLift = m_breathLift.value(time);
    pose.glowScale = m_glowScale.value(time);
    pose.gazeOffset = QPointF(m_gazeX.value(time), m_gazeY.value(time));
    pose.leanOffsetX = m_leanOffsetX.value(time);
    pose.leanTiltDegrees = m_leanTiltDegrees.value(time);
    pose.eyesAreOpen = m_eyesAreOpen;
    pose.isSquinting = m_isSquinting;
    pose.openEyes = m_openEyes.value(time);
    pose.eyelidScaleY = m_eyelidScaleY.value(time);
    pose.squashScale = QSizeF(m_squashX.value(time), m_squashY.value(time));
    pose.stateTranslation =
        QPointF(m_stateTranslationX.value(time) + m_stateSwayX.value(time), m_stateTranslationY.value(time));
    pose.stateRotationDegrees = m_stateRotationDegrees.value(time);
    return pose;
}

void YorbMascotView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each showing and restarts the motions from rest; this is also where the frame timer
    // starts, since keepFrames does not start it for a hidden view.
    startIdleAnimations();
}

void YorbMascotView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopTasks();
    // Cancelled last, because stopTasks can reach keepFrames through reopenEyelid and endPoke.
    m_frameTimer.cancel();
}

void YorbMascotView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setSquinting(true);
}

void YorbMascotView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setSquinting(false);
}

void YorbMascotView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press even if the pointer has left it, so
    // the rect test lets the user drag off to call the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        poke();
}

void YorbMascotView::startIdleAnimations()
{
    startBreathing();
    startGlowPulse();
    applyVoiceStateMotion();
    startBlinkLoop();
    keepFrames();
}

void YorbMascotView::startBreathing()
{
    const Breath breath = breathFor(m_voiceState);
    // Back to rest first, so the new swing runs between 0 and this state's amount and not from
    // wherever the last one stood.
    m_breathLift.set(0);
    m_breathLift.animate(breath.amount, now(), swing(breath.seconds));
}

void YorbMascotView::startGlowPulse()
{
    const bool listening = m_voiceState == CompanionVoiceState::listening;
    m_glowScale.set(1);
    // While listening the glow uses the same 1.45 s as the breath, so the two move together.
    m_glowScale.animate(listening ? 1.1 : 1.05, now(), swing(listening ? 1.45 : 3.0));
}

void YorbMascotView::applyVoiceStateMotion()
{
    // Ends the previous state's swings. Idle and listening add none, so the character stands
    // straight in them, and the other states set only the values they need.
    for (AnimatedValue* value : {&m_stateTranslationX, &m_stateSwayX, &m_stateTranslationY, &m_stateRotationDegrees})
        value->set(0);
    const double time = now();
    switch (m_voiceState) {
    case CompanionVoiceState::idle:
    case CompanionVoiceState::listening:
        break;
    case CompanionVoiceState::processing:
        // Thinking sway: a second, longer swing towards (2.4, -0.6) adds to the first one towards
        // (3.5, 0), as two animations of one value combine, so the sway never quite repeats.
        m_stateTranslationX.animate(3.5, time, swing(1.7));
        m_stateRotationDegrees.animate(2.6, time, swing(1.7));
        // This value is added to the first swing in pose(), so it holds the difference: 3.5 + (2.4
        // - 3.5) gives 2.4 when both are at their far end.
        m_stateSwayX.animate(2.4 - 3.5, time, swing(2.3));
        m_stateTranslationY.animate(-0.6, time, swing(2.3));
        break;
    case CompanionVoiceState::responding:
        // Speaking bounce, with smiling eyes.
        m_stateTranslationY.animate(-5, time, swing(0.38));
        m_stateRotationDegrees.animate(1.4, time, swing(0.76));
        setEyes(false, m_isSquinting, easeOut(0.2));
        break;
    case CompanionVoiceState::awaitingUserStep:
        m_stateRotationDegrees.animate(3.2, time, swing(2.4));
        break;
    }
    update();
}

void YorbMascotView::startBlinkLoop()
{
    // Drops a pending step, so a second start does not leave two loops running.
    m_blinkTask.cancel();
    scheduleNextBlink();
}

// Plans one round of the loop: wait, blink, perhaps blink again, then plan the next round. Each
// callback stores its successor in m_blinkTask, so cancelling that one handle stops the loop and
// isBlinkLoopRunning can read it.
void YorbMascotView::scheduleNextBlink()
{
    // A random 0.5 gives 2.2 + 3.4 * 0.5 = 3.9 s.
    const double wait = shortestBlinkWait + (longestBlinkWait - shortestBlinkWait) * m_random();
    m_blinkTask = m_clock.schedule(milliseconds(wait), this, [this] {
        blink();
        // Drawn after the wait, so a supplied random source is read in the order wait, then double
        // blink. Below 0.25 a second blink follows 90 + 120 = 210 ms after the first began.
        if (m_random() >= doubleBlinkChance) {
            m_blinkTask = m_clock.schedule(blinkDuration, this, [this] { scheduleNextBlink(); });
            return;
        }
        m_blinkTask = m_clock.schedule(blinkDuration + doubleBlinkGap, this, [this] {
            blink();
            m_blinkTask = m_clock.schedule(blinkDuration, this, [this] { scheduleNextBlink(); });
        });
    });
}

void YorbMascotView::blink()
{
    // Smiling eyes do not blink.
    if (!m_eyesAreOpen || m_isSquinting)
        return;
    // Stops at 0.08 instead of 0, which leaves a line about 1.5 points high from the 19 point eye.
    // Closing takes 0.09 s, the same as blinkDuration, so the lid reopens as soon as it has shut.
    m_eyelidScaleY.animate(0.08, now(), easeInOut(0.09));
    // Has its own handle, apart from the loop's, so stopTasks can end the loop and still see that
    // an eyelid is waiting to open.
    m_blinkReopen = m_clock.schedule(blinkDuration, this, [this] { reopenEyelid(); });
    keepFrames();
}

void YorbMascotView::reopenEyelid()
{
    // Matters when stopTasks calls this early: the pending timer must not open the eyelid a second
    // time.
    m_blinkReopen.cancel();
    m_eyelidScaleY.animate(1.0, now(), easeInOut(0.09));
    keepFrames();
}

// Turns the pointer position into eye and body offsets that grow with the distance from the
// centre. A pointer at (256, 88) is 150 points to the right, half of gazeReach, so the strength is
// 0.5: the eyes move 1.7, the body leans 1.5 and tilts 1.1 degrees. While processing, with no
// pointer or beyond the reach, everything returns to rest.
void YorbMascotView::updateGaze(std::optional<QPointF> location)
{
    if (m_voiceState == CompanionVoiceState::processing || !location) {
        resetGaze(easeInOut(0.45));
        return;
    }
    const double dx = location->x() - frameCentre.x();
    const double dy = location->y() - frameCentre.y();
    const double distance = std::hypot(dx, dy);
    if (distance > gazeReach) {
        resetGaze(easeInOut(0.45));
        return;
    }
    const double strength = std::min(distance / gazeReach, 1.0);
    // A pointer exactly on the centre has no direction; the test avoids dividing by zero and
    // leaves the eyes looking straight ahead.
    const QPointF direction = distance > 0 ? QPointF(dx / distance, dy / distance) : QPointF();
    const double time = now();
    const Curve curve = easeOut(0.25);
    setEyes(true, m_isSquinting, curve);
    m_gazeX.animate(3.4 * strength * direction.x(), time, curve);
    m_gazeY.animate(2.6 * strength * direction.y(), time, curve);
    m_leanOffsetX.animate(3.0 * strength * direction.x(), time, curve);
    m_leanTiltDegrees.animate(2.2 * strength * direction.x(), time, curve);
    keepFrames();
}

void YorbMascotView::resetGaze(Curve curve)
{
    const double time = now();
    // Not open means the smiling eyes, which are the resting look.
    setEyes(false, m_isSquinting, curve);
    for (AnimatedValue* value : {&m_gazeX, &m_gazeY, &m_leanOffsetX, &m_leanTiltDegrees})
        value->animate(0, time, curve);
    keepFrames();
}

void YorbMascotView::setEyes(bool open, bool squinting, Curve curve)
{
    m_eyesAreOpen = open;
    m_isSquinting = squinting;
    // Squinting wins over open, yet both flags are kept, so the open eyes can come back when the
    // squint ends.
    const double shown = open && !squinting ? 1 : 0;
    // Only a new target starts a fade. The gaze calls this at each pointer move, and restarting
    // the fade every time would keep it from finishing.
    if (m_openEyes.target() != shown)
        m_openEyes.animate(shown, now(), curve);
    keepFrames();
}

void YorbMascotView::setSquinting(bool squinting)
{
    setEyes(m_eyesAreOpen, squinting, easeOut(0.18));
}

void YorbMascotView::poke()
{
    // One poke at a time: clicks during a poke are ignored.
    if (m_isPoking)
        return;
    m_isPoking = true;
    setEyes(m_eyesAreOpen, true, easeOut(0.12));
    runPokeStep(0);
}

// Plays one squash and schedules the next when its time is up. The four take 0.1 + 0.16 + 0.14 +
// 0.2 = 0.6 s, then the squint holds for 0.64 s before endPoke, so clicks are ignored for about
// 1.24 s.
void YorbMascotView::runPokeStep(std::size_t step)
{
    // Flattens onto its feet, springs up taller and settles.
    static constexpr std::array<PokeStep, 4> squashes{
        {{1.14, 0.84, 0.1}, {0.92, 1.16, 0.16}, {1.06, 0.94, 0.14}, {1.0, 1.0, 0.2}}};
    if (step == squashes.size()) {
        m_pokeTask = m_clock.schedule(std::chrono::milliseconds(640), this, [this] { endPoke(); });
        return;
    }
    const PokeStep& squash = squashes[step];
    const double time = now();
    m_squashX.animate(squash.scaleX, time, easeOut(squash.seconds));
    m_squashY.animate(squash.scaleY, time, easeOut(squash.seconds));
    keepFrames();
    m_pokeTask = m_clock.schedule(milliseconds(squash.seconds), this, [this, step] { runPokeStep(step + 1); });
}

void YorbMascotView::endPoke()
{
    // Needed when stopTasks ends a poke midway: the pending step would otherwise squash the body
    // again.
    m_pokeTask.cancel();
    setEyes(m_eyesAreOpen, false, easeOut(0.2));
    m_isPoking = false;
}

void YorbMascotView::stopTasks()
{
    m_blinkTask.cancel();
    // A blink cut short still opens the eyes again.
    if (m_blinkReopen.isActive())
        reopenEyelid();
    if (m_isPoking) {
        // A poke cut short settles the body back on its feet instead of leaving it squashed.
        const double time = now();
        m_squashX.animate(1, time, easeOut(0.2));
        m_squashY.animate(1, time, easeOut(0.2));
        endPoke();
    }
}

void YorbMascotView::keepFrames()
{
    update();
    // One repeating timer serves all motions, so a call while it runs only asks for a repaint. A
    // hidden view starts none.
    if (m_frameTimer.isActive() || !isVisible())
        return;
    // The breathing and the glow never rest, so frames run for as long as the mascot is shown.
    m_frameTimer = m_clock.repeat(frameInterval, this, [this] { update(); });
}

void YorbMascotView::paintEvent(QPaintEvent*)
{
    // Read once, so the glow and the character show the same moment.
    const Pose current = pose();
    const Palette& palette = Palette::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The glow: a disc of 172 points fading out from the centre, pulsing.
    painter.save();
    painter.translate(frameCentre);
    painter.scale(current.glowScale, current.glowScale);
    // The gradient ends at the radius of the disc, where its opacity is 0, so no rim shows.
    QRadialGradient glow(QPointF(0, 0), 86);
    glow.setColorAt(0, palette.glowCentre);
    glow.setColorAt(0.45, palette.glowMiddle);
    glow.setColorAt(1, palette.glowEdge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(0, 0), 86, 86);
    painter.restore();

    paintCharacter(painter, current);
}

void YorbMascotView::paintCharacter(QPainter& painter, const Pose& current) const
{
    const Palette& palette = Palette::shared();
    // Centred in the view: from (47, 34) to (165, 142), which puts the pivot of all rotations and
    // scales at (106, 142).
    const QRectF frame(frameCentre - QPointF(characterSize.width() / 2, characterSize.height() / 2), characterSize);
    painter.save();
    // Outermost first: the voice state's rotation and translation, then the lean towards the pointer.
    rotateAboutBottomCentre(painter, frame, current.stateRotationDegrees);
    painter.translate(current.stateTranslation);
    rotateAboutBottomCentre(painter, frame, current.leanTiltDegrees);
    painter.translate(current.leanOffsetX, 0);

    // The feet, peeking out below the body.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.bodyBottom);
    // Drawn before the body, which covers their upper part, and before the scaling below, so the
    // feet keep their size while the body breathes and squashes.
    const qreal feetTop = frame.bottom() - 13;
    painter.drawEllipse(QRectF(frame.center().x() - 13 - 22, feetTop, 22, 13));
    painter.drawEllipse(QRectF(frame.center().x() + 13, feetTop, 22, 13));

    // The body breathes and squashes about its bottom centre.
    scaleAboutBottomCentre(painter, frame, 1 - 0.45 * current.breathLift, 1 + current.breathLift);
    scaleAboutBottomCentre(painter, frame, current.squashScale.width(), current.squashScale.height());
    QLinearGradient fill(frame.left() + 0.15 * frame.width(), frame.top(), frame.left() + 0.85 * frame.width(),
                         frame.bottom());
    fill.setColorAt(0, palette.bodyTop);
    fill.setColorAt(0.45, palette.bodyMiddle);
    fill.setColorAt(1, palette.bodyBottom);
    painter.fillPath(MascotBodyShape::path(frame), fill);
    // Still inside the body's transforms, so the eyes stretch and squash with it.
    paintEyes(painter, frame, current);
    painter.restore();
}

void YorbMascotView::paintEyes(QPainter& painter, const QRectF& body, const Pose& current) const
{
    const Palette& palette = Palette::shared();
    const QPointF centre = body.center();
    const double open = std::clamp(current.openEyes, 0.0, 1.0);
    // Between the two limits both kinds of eyes are drawn and cross-fade: at 0.25 the open ones
    // have a quarter of the opacity and the smiling ones three quarters. At either end the
    // invisible kind is skipped.
    if (open > 0.001) {
        painter.save();
        painter.setOpacity(open);
        // Scaled about the row's centre by the eyelids, then moved by the gaze and 2 points down.
        painter.translate(centre + current.gazeOffset + QPointF(0, 2));
        painter.scale(1, current.eyelidScaleY);
        painter.setPen(Qt::NoPen);
        // Left edges of eyes 16 wide, which puts their centres 20 points either side of the
        // middle.
        for (const qreal left : {-28.0, 12.0}) {
            const QRectF eye(left, -9.5, 16, 19);
            painter.setBrush(palette.eyes);
            painter.drawEllipse(eye);
            painter.setBrush(palette.catchLight);
            painter.drawEllipse(QRectF(eye.right() - 3 - 5, eye.top() + 3, 5, 5));
        }
        painter.restore();
    }
    if (open < 0.999) {
        painter.save();
        painter.setOpacity(1 - open);
        painter.setPen(QPen(palette.eyes, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // At 18 wide these are centred on the same 20 points as the open eyes, so the fade happens
        // in place. Gaze and eyelid do not move them.
        for (const qreal left : {-29.0, 11.0})
            painter.drawPath(MascotSmilingEyeShape::path(QRectF(centre.x() + left, centre.y() + 5 - 5, 18, 10)));
        painter.restore();
    }
}

} // namespace kolvi
