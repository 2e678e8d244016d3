/*
 * Draws the toast chip from the shared state and animates one number, m_pose, that drives its
 * opacity, scale and lift together. A new toast only causes a repaint, while a change of the
 * presented flag starts an animation whose every step stores the pose and repaints. On a desktop
 * without compositing, each resize also cuts the window to the chip's outline.
 */
#include "ui/YorbActionToastView.h"

#include "glass/ColorAlpha.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"
#include "ui/PixelFont.h"
#include "ui/SymbolIcon.h"
#include "ui/YorbActionToastState.h"
#include "ui/YorbChipToastBackground.h"
#include "ui/YorbCursorColor.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kolvi {

namespace {

constexpr qreal chipHeight = 56; // 11 + 34 + 11
// As large as the lift of the hidden chip, so at pose 0 its top edge sits at y 0 and is not cut
// off.
constexpr qreal topInset = 10;
constexpr qreal sideInset = 16;

} // namespace

YorbActionToastView::YorbActionToastView(YorbActionToastState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pose = value.toReal();
        update();
    });
    connect(&m_state, &YorbActionToastState::isPresentedChanged, this, &YorbActionToastView::animatePose);
    connect(&m_state, &YorbActionToastState::currentChanged, this, qOverload<>(&QWidget::update));
}

QRectF YorbActionToastView::chipRect() const
{
    // In a panel 440 wide the chip spans x 16 to 424 and y 10 to 66.
    return QRectF(sideInset, topInset, width() - 2 * sideInset, chipHeight);
}

void YorbActionToastView::animatePose()
{
    const qreal target = m_state.isPresented() ? 1.0 : 0.0;
    // The state signals even when its value is unchanged, so a run already heading for this target
    // is left alone instead of being restarted. Adding 1 to both sides is needed because
    // qFuzzyCompare does not work against 0.
    if (qFuzzyCompare(m_animation->endValue().toReal() + 1, target + 1)
        && m_animation->state() == QAbstractAnimation::Running)
        return;
    m_animation->stop();
    // Starting from the present pose lets a reversal go on without a jump: a fade interrupted at
    // 0.4 springs up from 0.4.
    m_animation->setStartValue(m_pose);
    m_animation->setEndValue(target);
    if (m_state.isPresented()) {
        // A lightly damped spring: a small overshoot, settled in about 0.42 s.
        QEasingCurve spring(QEasingCurve::OutBack);
        spring.setOvershoot(0.9);
        m_animation->setEasingCurve(spring);
        m_animation->setDuration(420);
    } else {
        m_animation->setEasingCurve(QEasingCurve::InQuad);
        // Must stay shorter than the presenter's orderOutDelay of 300 ms, or the panel would be
        // hidden in the middle of the fade.
        m_animation->setDuration(220);
    }
    m_animation->start();
}

void YorbActionToastView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void YorbActionToastView::updateShape()
{
    // Without a compositor the transparent parts of the panel would paint black: show the chip only.
    QWidget* top = window();
    if (!top || CompositorProbe::isCompositing())
        return;
    QPainterPath chip;
    // The mask is set on resize and not for each frame, so it has to cover every pose. The 12
    // pixels above take in the 10 pixel lift, and the 4 on the other sides leave room for the
    // spring's overshoot.
    chip.addRoundedRect(chipRect().adjusted(-4, -12, 4, 4), YorbChipToastBackground::cornerRadius,
                        YorbChipToastBackground::cornerRadius);
    // The mask belongs to the top-level window, so the outline is moved from this widget's
    // coordinates into the window's.
    X11WindowShape::setWidgetMask(top, QRegion(chip.toFillPolygon().toPolygon()).translated(mapTo(top, QPoint(0, 0))));
}

void YorbActionToastView::paintEvent(QPaintEvent*)
{
    const auto& toast = m_state.current();
    // The state keeps the last toast after it fades, so the pose decides whether there is anything
    // to draw.
    if (!toast || m_pose <= 0.001)
        return;
    const QColor accent = YorbCursorColor::current().color();
    const QRectF chip = chipRect();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The spring carries the pose slightly past 1, which suits the scale but is outside the range
    // of an opacity.
    painter.setOpacity(std::clamp(m_pose, 0.0, 1.0));
    // Scale about the chip's top centre and lift it while hidden.
    const qreal scale = 0.92 + 0.08 * m_pose;
    // Transforms apply to points in reverse order: the chip's top centre goes to the origin, is
    // scaled there, then returns, lifted by what is left of the pose. At pose 0.5 the scale is
    // 0.96 and the lift 5 pixels.
    painter.translate(chip.center().x(), chip.top() - 10 * (1 - m_pose));
    painter.scale(scale, scale);
    painter.translate(-chip.center().x(), -chip.top());

    YorbChipToastBackground::paint(painter, chip, accent);

    // Icon tile with its glow.
    const QRectF tile(chip.left() + 12, chip.top() + 11, 34, 34);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    // Six faint shapes overlap, so the glow is strongest next to the tile, where all of them add
    // up, and weakest at the outermost ring. The radius grows with the ring to keep the corners
    // concentric.
    for (int ring = 6; ring >= 1; --ring) {
        QPainterPath glow;
        glow.addRoundedRect(tile.translated(0, 2).adjusted(-ring, -ring, ring, ring), 10 + ring, 10 + ring);
        painter.fillPath(glow, withAlpha(accent, 0.5 / 8));
    }
    QLinearGradient tileFill(tile.topLeft(), tile.bottomRight());
    tileFill.setColorAt(0, accent);
    tileFill.setColorAt(1, withAlpha(accent, 0.72));
    painter.fillPath(tilePath, tileFill);
    SymbolIcon::paint(painter, tile, toast->iconSystemName, Qt::white, 16);

    // Check badge at the trailing edge.
    const QRectF badge(chip.right() - 14 - 20, chip.center().y() - 10, 20, 20);
    painter.setPen(QPen(withAlpha(Qt::white, 0.28), 0.5));
    painter.setBrush(withAlpha(Qt::white, 0.12));
    // Half the 0.5 pen width, so the outline stays inside the badge.
    painter.drawEllipse(badge.adjusted(0.25, 0.25, -0.25, -0.25));
    SymbolIcon::paint(painter, badge, QStringLiteral("checkmark"), withAlpha(Qt::white, 0.92), 11);

    // Title and subtitle, one line each.
    const qreal textLeft = tile.right() + 12;
    // The text gets what lies between tile and badge: with the chip at 16 to 424 it runs from 74
    // to 380, 306 wide, and longer text is elided.
    const qreal textWidth = badge.left() - 10 - textLeft;
    const QFont titleFont = pixelFont(13.5, QFont::DemiBold);
    const QFont subtitleFont = pixelFont(12, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const qreal textHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    qreal y = chip.center().y() - textHeight / 2;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(toast->title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 2;
    painter.setFont(subtitleFont);
    painter.setPen(withAlpha(Qt::white, 0.62));
    painter.drawText(QRectF(textLeft, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(toast->subtitle, Qt::ElideRight, textWidth));
}

} // namespace kolvi
