/*
 * Draws the recording pill and keeps its stop button aligned with the painted capsule. The state
 * object drives it: a presentation signal starts a tween of m_presentation and starts or stops the
 * dot's pulse, while a change of elapsed time re-places the button and repaints. Painting, button
 * placement and the X11 window shape all take their geometry from capsuleRect(), so a change of
 * layout has to be made there and in paintEvent() together.
 */
#include "overlay/panels/YorbTranscriptionPillView.h"

#include "glass/ColorAlpha.h"
#include "glass/RimmedAccentCard.h"
#include "overlay/panels/YorbTranscriptionPillState.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"
#include "ui/ClockTween.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"
#include "ui/YorbCursorColor.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>

namespace kolvi {

namespace {

constexpr double cornerRadius = 17;
constexpr double spacing = 9;
constexpr double leadingPadding = 14;
constexpr double trailingPadding = 8;
constexpr double verticalPadding = 8;
constexpr double dotSize = 8;
constexpr double pulseSeconds = 1.1;
const QString title = QStringLiteral("Transcribing");

QFont pillFont(QFont::Weight weight, bool monospaced)
{
    QFont font = pixelFont(12.5, weight);
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    return font;
}

// The widest running time the pill makes room for, so the capsule keeps one width as time passes.
QString widestTime(const QString& shown)
{
    // Texts up to 59:59 have at most five characters and reserve 00:00; from 1:00:00 on they have
    // seven or more and reserve 00:00:00, so the capsule widens once, at the hour.
    return shown.length() > 5 ? QStringLiteral("00:00:00") : QStringLiteral("00:00");
}

} // namespace

YorbTranscriptionPillView::YorbTranscriptionPillView(YorbTranscriptionPillState& state, Clock& clock,
                                                     std::function<void()> onStop, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock)
    , m_tween(new ClockTween(clock, this))
    , m_stopButton(new PlainButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_stopButton->setToolTip(QStringLiteral("Stop transcribing"));
    m_stopButton->setAccessibleName(QStringLiteral("Stop transcribing"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    m_stopButton->resize(stopButtonSize, stopButtonSize);
    // The callback is moved into the connection and called on each click, so it must hold a
    // callable.
    connect(m_stopButton, &PlainButton::clicked, this, [onStop = std::move(onStop)] { onStop(); });
    connect(&m_state, &YorbTranscriptionPillState::isPresentedChanged, this,
            &YorbTranscriptionPillView::followPresentation);
    connect(&m_state, &YorbTranscriptionPillState::elapsedChanged, this, [this] {
        // The capsule's width depends on the elapsed text, so the button and the window shape are
        // worked out again before the repaint.
        placeStopButton();
        update();
    });
    placeStopButton();
}

YorbTranscriptionPillView::~YorbTranscriptionPillView() = default;

void YorbTranscriptionPillView::followPresentation()
{
    // Begins at the value reached so far, so a pill reversed halfway moves on from there instead
    // of jumping to 0 or 1.
    const double from = m_presentation;
    const double to = m_state.isPresented() ? 1 : 0;
    const ClockTween::Curve curve = m_state.isPresented()
        ? ClockTween::spring(0.42, 0.82)
        : ClockTween::easing(QEasingCurve(QEasingCurve::InQuad), 0.22);
    m_tween->start(curve, [this, from, to](double progress) {
        m_presentation = from + (to - from) * progress;
        update();
    });
    updatePulse();
}

void YorbTranscriptionPillView::updatePulse()
{
    // Cancelling at once leaves the dot steady at full strength while the pill fades out, because
    // dotOpacity() returns 1 without an active timer.
    if (!m_state.isPresented()) {
        m_pulseFrames.cancel();
        return;
    }
    // A repeated presented signal keeps the running pulse; resetting m_pulseStartedAt here would
    // make the dot jump back to full.
    if (m_pulseFrames.isActive())
        return;
    m_pulseStartedAt = m_clock.monotonic();
    m_pulseFrames = m_clock.repeat(ClockTween::frameInterval, this, [this] { update(); });
}

double YorbTranscriptionPillView::dotOpacity() const
{
    if (!m_pulseFrames.isActive())
        return 1.0;
    // Full to 45 % and back, 1.1 s each way, eased at both ends.
    const double seconds = std::chrono::duration<double>(m_clock.monotonic() - m_pulseStartedAt).count();
    // One cycle is 2.2 s. At 1.65 s the phase is 1.5, the leg folds back to 0.5, and the opacity
    // is 1 - 0.55 * 0.5 = 0.725.
    const double phase = std::fmod(seconds, 2 * pulseSeconds) / pulseSeconds;
    const double leg = phase <= 1 ? phase : 2 - phase;
    return 1.0 - 0.55 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(leg);
}

QRectF YorbTranscriptionPillView::capsuleRect() const
{
    const QString shown = m_state.elapsedText();
    const double titleWidth = QFontMetricsF(pillFont(QFont::DemiBold, false)).horizontalAdvance(title);
    const double timeWidth = QFontMetricsF(pillFont(QFont::Medium, true)).horizontalAdvance(widestTime(shown));
    // Beside the two text widths the fixed parts add up to 77 pixels, and the height below comes
    // to 36. paintEvent() walks the same sequence from the left.
    const double width = leadingPadding + dotSize + spacing + titleWidth + spacing + timeWidth + spacing
        + stopButtonSize + trailingPadding;
    const double height = stopButtonSize + 2 * verticalPadding;
    return QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void YorbTranscriptionPillView::placeStopButton()
{
    const QRectF capsule = capsuleRect();
    // Counts back from the right edge, matching the last two terms of the width sum in
    // capsuleRect().
    m_stopButton->move(qRound(capsule.right() - trailingPadding - stopButtonSize),
                       qRound(capsule.center().y() - stopButtonSize / 2.0));
    applyShape();
}

void YorbTranscriptionPillView::resizeEvent(QResizeEvent*)
{
    placeStopButton();
}

void YorbTranscriptionPillView::applyShape()
{
    // Without a compositor the transparent corners of the window would paint black: the window
    // then shows only the capsule.
    QWindow* window = this->window()->windowHandle();
    // windowHandle() is null until the native window exists, so there may be nothing to shape yet.
    if (!window || CompositorProbe::isCompositing())
        return;
    QPainterPath outline;
    // The capsule is in this view's coordinates while the shape applies to the top-level window,
    // hence the shift by the view's origin in it.
    outline.addRoundedRect(capsuleRect().translated(mapTo(this->window(), QPoint())), cornerRadius, cornerRadius);
    X11WindowShape::setBoundingRegion(window, QRegion(outline.toFillPolygon().toPolygon()));
}

void YorbTranscriptionPillView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presentation);
    const QRectF capsule = capsuleRect();
    RimmedAccentCard::scaleForPresence(painter, capsule, m_presentation);
    RimmedAccentCard::paint(painter, capsule, cornerRadius, YorbCursorColor::current().color(),
                            {.wash = 0.2, .washMiddle = 0.04, .rimStart = 0.5, .rimAccent = 0.65, .rimEnd = 0.18});
    painter.setPen(Qt::NoPen);

    double x = capsule.left() + leadingPadding;
    const double middle = capsule.center().y();
    painter.save();
    // setOpacity() replaces the painter's opacity, so the pill's presence is multiplied in here;
    // restore() brings it back for the text.
    painter.setOpacity(m_presentation * dotOpacity());
    painter.setBrush(recordingRed);
    painter.drawEllipse(QRectF(x, middle - dotSize / 2, dotSize, dotSize));
    painter.restore();
    x += dotSize + spacing;

    const QFont titleFont = pillFont(QFont::DemiBold, false);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    painter.drawText(QRectF(x, capsule.top(), titleWidth, capsule.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += titleWidth + spacing;

    const QFont timeFont = pillFont(QFont::Medium, true);
    painter.setFont(timeFont);
    painter.setPen(withAlpha(Qt::white, 0.55));
    // Left-aligned, so a short text such as 0:05 leaves the unused part of the reserved width on
    // its right.
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_state.elapsedText());

    // Using the button's real geometry keeps the painted disc over the clickable area after the
    // rounding in placeStopButton().
    const QRectF button = QRectF(m_stopButton->geometry());
    painter.setBrush(withAlpha(Qt::white, 0.14));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(button);
    painter.setBrush(withAlpha(Qt::white, 0.9));
    painter.drawRoundedRect(QRectF(0, 0, 7, 7).translated(button.center() - QPointF(3.5, 3.5)), 1.5, 1.5);
}

} // namespace kolvi
