/*
 * Paints a rounded accent bar and accepts clicks according to two flags. The setters store a flag
 * and ask for a repaint, while painting and hit testing both read isClickable(), so look and
 * behaviour agree. Being busy also runs an endless animation whose every new value repaints the
 * button, and paintEvent turns that value into the spinner's angle.
 */
#include "ui/SubmitButton.h"

#include "glass/ColorAlpha.h"
#include "ui/PointerCursorView.h"
#include "ui/YorbPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kolvi {

namespace {
constexpr qreal buttonHeight = 42;
constexpr qreal cornerRadius = 12;
} // namespace

SubmitButton::SubmitButton(QWidget* parent) : QAbstractButton(parent), m_spin(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    PointerCursorView::attach(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void SubmitButton::setAvailable(bool available)
{
    m_available = available;
    update();
}

void SubmitButton::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

QSize SubmitButton::sizeHint() const
{
    return QSize(288, int(buttonHeight));
}

// Refusing the hit makes the base class ignore the mouse press while the widget stays enabled.
bool SubmitButton::hitButton(const QPoint& pos) const
{
    return isClickable() && QAbstractButton::hitButton(pos);
}

void SubmitButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF fill(0, 0, width(), buttonHeight);
    QColor accent = YorbPalette::accent();
    if (isClickable()) {
        // Soft glow: accent at 30%, radius 8, 2 down.
        for (int ring = 8; ring >= 1; ring -= 1) {
            QPainterPath glow;
            // Eight faint fills overlap, so the glow is densest near the bar and fades outward.
            // Ring 8 grows the bar by 4 on each side and its radius from 12 to 16.
            glow.addRoundedRect(fill.translated(0, 2).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0),
                                cornerRadius + ring / 2.0, cornerRadius + ring / 2.0);
            painter.fillPath(glow, withAlpha(accent, 0.3f / 8));
        }
    } else {
        accent = withAlpha(accent, 0.35f);
    }
    QPainterPath shape;
    shape.addRoundedRect(fill, cornerRadius, cornerRadius);
    painter.fillPath(shape, accent);

    if (m_busy) {
        // The indeterminate spinner, white, about two thirds of its usual size.
        const qreal diameter = 32 * 0.65;
        const QRectF ring(fill.center().x() - diameter / 2, fill.center().y() - diameter / 2, diameter, diameter);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // turns the spinner clockwise: 90 degrees becomes -1440.
        const int start = int(-m_spin->currentValue().toReal() * 16);
        painter.drawArc(ring.adjusted(1.5, 1.5, -1.5, -1.5), start, 270 * 16);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(fill, Qt::AlignCenter, text());
}

} // namespace kolvi
