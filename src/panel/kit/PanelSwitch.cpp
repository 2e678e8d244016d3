/*
 * Paints a checkable button as a track with a knob. QAbstractButton keeps the checked state and
 * flips it on a click; painting only reads it, so the knob goes straight from one end to the
 * other.
 */
#include "panel/kit/PanelSwitch.h"

#include "glass/PanelColors.h"
#include "ui/PointerCursorView.h"

#include <QPainter>
#include <QPainterPath>

namespace kolvi {

PanelSwitch::PanelSwitch(const QString& accessibleName, QColor accent, QWidget* parent)
    : QAbstractButton(parent)
    , m_accent(accent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PointerCursorView::attach(this);
}

QSize PanelSwitch::sizeHint() const
{
    return QSize(30, 18);
}

void PanelSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(capsule, isChecked() ? m_accent : PanelColors::white(0.16));
    // The knob keeps 1.5 clear of the track all round. At the hinted 30 by 18 the track is 29 by
    // 17 and the knob 14 across, with its left side at 2 when off and at 14 when on.
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setPen(Qt::NoPen);
    // Disabling dims the knob alone; the track still shows whether the switch is on.
    painter.setBrush(isEnabled() ? QColor(Qt::white) : PanelColors::white(0.5));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

} // namespace kolvi
