/*
 * Draws the voice status capsule from the companion's state and the agent's mission, and animates
 * it in and out. Changes in either source lead to refresh(), which builds a new appearance, starts
 * the presence or label animation where it differs from the old one, and calls tick(). A frame
 * timer then repeats tick() for as long as isShowingAnything() holds; tick() also updates the
 * window mask and emits showingChanged when that answer flips. Painting reads the animations at
 * the current clock time and changes no state.
 */
#include "overlay/panels/YorbVoiceStatusPillView.h"

#include "agent/YorbAgentManager.h"
#include "glass/RimmedAccentCard.h"
#include "overlay/panels/EqualizerBars.h"
#include "overlay/panels/ThinkingDots.h"
#include "overlay/windows/CompanionOverlayState.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"
#include "ui/PixelFont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kolvi {

namespace {

constexpr qreal horizontalPadding = 16;
constexpr qreal rowSpacing = 12;
constexpr qreal minimumSpacer = 14;
constexpr qreal indicatorWidth = 34;
constexpr qreal indicatorHeight = 22;
constexpr std::chrono::milliseconds frameInterval{16};
// The damping below 1 lets the presence pass its target briefly. The spring settles after 7 /
// (0.78 * 2 * pi / 0.34), about 0.49 seconds, which is how long the pill still counts as showing
// after it is dismissed.
const AnimatedValue::Spring presenceSpring{0.34, 0.78};
const AnimatedValue::Curve labelCurve{QEasingCurve::InOutQuad, 0.2};

QFont labelFont()
{
    return pixelFont(12.5, QFont::DemiBold);
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    // A radius of half the height makes both ends full semicircles.
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

} // namespace

YorbVoiceStatusPillView::YorbVoiceStatusPillView(CompanionOverlayState& companionState, YorbAgentManager& agentManager,
                                                 Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_companionState(companionState)
    , m_agentManager(agentManager)
    , m_clock(clock)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The list needs one common pointer type, so a signal added here must have the same signature
    // as these.
    for (auto signal : {&CompanionOverlayState::voiceStateChanged, &CompanionOverlayState::deepThinkingLabelChanged,
                        &CompanionOverlayState::currentAudioPowerLevelChanged})
        connect(&m_companionState, signal, this, &YorbVoiceStatusPillView::refresh);
    connect(&m_agentManager, &YorbAgentManager::missionTextChanged, this, &YorbVoiceStatusPillView::refresh);
    connect(&m_agentManager, &YorbAgentManager::isRunningAgentTaskChanged, this, &YorbVoiceStatusPillView::refresh);
    connect(&CompositorProbe::shared(), &CompositorProbe::compositingChanged, this,
            &YorbVoiceStatusPillView::updateShape);
    // Takes in the state as it is now; without this call the pill would wait for the first signal.
    refresh();
}

double YorbVoiceStatusPillView::now() const
{
    return std::chrono::duration<double>(m_clock.monotonic()).count();
}

void YorbVoiceStatusPillView::refresh()
{
    const VoiceStatusPillAppearance next = VoiceStatusPillAppearance::of({
        m_companionState.voiceState(),
        m_companionState.deepThinkingLabel(),
        m_companionState.currentAudioPowerLevel(),
        m_agentManager.missionText(),
        m_agentManager.isRunningAgentTask(),
    });
    const double t = now();
    // Animates only when visibility flips. This method also runs for changes of the audio level,
    // and restarting the spring each time would keep it from settling.
    if (next.isVisible != m_appearance.isVisible)
        m_presence.animate(next.isVisible ? 1 : 0, t, presenceSpring);
    // The outgoing text is kept for the cross-fade and the mix starts again from 0, so
    // paintLabel() begins with the old label at full share.
    if (next.statusText != m_appearance.statusText) {
        m_previousLabel = m_appearance.statusText;
        m_labelChange.set(0);
        m_labelChange.animate(1, t, labelCurve);
    }
    // Stored after the comparisons above, which need the old appearance, and before tick(), which
    // reads the new one.
    m_appearance = next;
    tick();
}

bool YorbVoiceStatusPillView::isShowingAnything() const
{
    // The spring still runs after the appearance has turned invisible, and this keeps the window
    // up until it has come to rest.
    return m_appearance.isVisible || !m_presence.isSettled(now());
}

void YorbVoiceStatusPillView::tick()
{
    const bool showing = isShowingAnything();
    // As the timer's callback, tick() also ends its own repetition: the first one that finds
    // nothing showing cancels the frames.
    if (showing)
        ensureFrames();
    else
        m_frames.cancel();
    if (showing != m_wasShowing) {
        // Updated before the signal, so a slot that leads back here does not emit a second time.
        m_wasShowing = showing;
        emit showingChanged();
    }
    updateShape();
    update();
}

void YorbVoiceStatusPillView::ensureFrames()
{
    // The indicators move on every frame; nothing runs while the pill is away.
    if (!m_frames.isActive())
        m_frames = m_clock.repeat(frameInterval, this, [this] { tick(); });
}

QRectF YorbVoiceStatusPillView::capsuleRect() const
{
    const QFontMetricsF metrics(labelFont());
    // Room for the widest word of the voice states whatever the state, so the pill keeps its width
    // as it goes from listening to thinking to speaking; only a longer label widens it.
    qreal label = metrics.horizontalAdvance(m_appearance.statusText);
    // An appearance is built from each state alone, with the other inputs left at their defaults,
    // to measure its text.
    for (const CompanionVoiceState state : {CompanionVoiceState::listening, CompanionVoiceState::processing,
                                            CompanionVoiceState::responding, CompanionVoiceState::awaitingUserStep})
        label = std::max(label, metrics.horizontalAdvance(VoiceStatusPillAppearance::of({state}).statusText));
    // Apart from the label this comes to 104 pixels, so in the controller's 340 pixel window a
    // label can take 236 before the width is capped.
    const qreal ideal =
        horizontalPadding + label + rowSpacing + minimumSpacer + rowSpacing + indicatorWidth + horizontalPadding;
    const qreal capsuleWidth = std::min<qreal>(ideal, width());
    return QRectF((width() - capsuleWidth) / 2, 0, capsuleWidth, capsuleHeight);
}

void YorbVoiceStatusPillView::resizeEvent(QResizeEvent*)
{
    updateShape();
}

void YorbVoiceStatusPillView::updateShape()
{
    // Without a compositor the window's transparent parts would paint black: show the capsule only.
    QWidget* top = window();
    // A view that is its own top-level window is left unmasked. Under a compositor an empty region
    // is passed on, in place of a capsule mask set earlier.
    if (!top || top == this || CompositorProbe::isCompositing()) {
        if (top && top != this)
            X11WindowShape::setWidgetMask(top, QRegion());
        return;
    }
    // The extra pixel on each side keeps the mask off the antialiased edge; the region is then
    // moved into the top-level window's coordinates.
    const QRegion capsule(capsulePath(capsuleRect().adjusted(-1, -1, 1, 1)).toFillPolygon().toPolygon());
    X11WindowShape::setWidgetMask(top, capsule.translated(mapTo(top, QPoint(0, 0))));
}

void YorbVoiceStatusPillView::paintEvent(QPaintEvent*)
{
    const double t = now();
    const qreal presence = m_presence.value(t);
    // Once dismissed, the pill stops painting when the spring comes down near 0, even if it has
    // not settled yet.
    if (presence <= 0.001 && !m_appearance.isVisible)
        return;
    const QRectF capsule = capsuleRect();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The spring can overshoot, so the opacity is clamped, while the scaling below receives the
    // raw presence.
    painter.setOpacity(std::clamp(presence, 0.0, 1.0));
    RimmedAccentCard::scaleForPresence(painter, capsule, presence);
    RimmedAccentCard::paint(painter, capsule, capsule.height() / 2, m_appearance.accentColor,
                            {.wash = 0.22, .washMiddle = 0.05, .rimStart = 0.45, .rimAccent = 0.6, .rimEnd = 0.15});

    // Set after the card is painted, so the clip applies only to the label and the indicator.
    painter.setClipPath(capsulePath(capsule));
    paintLabel(painter, capsule);
    paintIndicator(painter, capsule);
}

void YorbVoiceStatusPillView::paintLabel(QPainter& painter, const QRectF& capsule)
{
    // Subtracts the same 104 pixels that capsuleRect() adds, so an uncapped capsule leaves room
    // for the whole label; in a capped one the text is elided.
    const QRectF area(capsule.left() + horizontalPadding, capsule.top(),
                      capsule.width() - 2 * horizontalPadding - 2 * rowSpacing - minimumSpacer - indicatorWidth,
                      capsule.height());
    const QFontMetricsF metrics(labelFont());
    const qreal change = std::clamp(m_labelChange.value(now()), 0.0, 1.0);
    const qreal opacity = painter.opacity();
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    auto draw = [&](const QString& text, qreal share) {
        if (share <= 0 || text.isEmpty())
            return;
        // Scales the pill's opacity instead of replacing it, so the cross-fade also works while
        // the pill itself fades. Halfway, at 0.1 seconds, each label gets half of it.
        painter.setOpacity(opacity * share);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, area.width()));
    };
    draw(m_previousLabel, 1 - change);
    draw(m_appearance.statusText, change);
    // Gives paintIndicator() back the pill's opacity, which draw() has changed.
    painter.setOpacity(opacity);
}

void YorbVoiceStatusPillView::paintIndicator(QPainter& painter, const QRectF& capsule)
{
    // Fills the width at the right end that paintLabel() leaves out of its area.
    const QRectF box(capsule.right() - horizontalPadding - indicatorWidth, capsule.center().y() - indicatorHeight / 2,
                     indicatorWidth, indicatorHeight);
    const double t = now();
    switch (m_appearance.indicator) {
    case VoiceStatusPillAppearance::Indicator::none:
        break;
    case VoiceStatusPillAppearance::Indicator::thinkingDots:
        ThinkingDots::paint(painter, box, m_appearance.accentColor, t);
        break;
    case VoiceStatusPillAppearance::Indicator::equalizerBars:
        EqualizerBars::paint(painter, box, m_appearance.accentColor, m_appearance.amplitude, EqualizerBars::pillWeights,
                             t);
        break;
    }
}

} // namespace kolvi
