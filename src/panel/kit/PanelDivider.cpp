/*
 * Fixes a widget to a thickness of 1 and fills it with white at the given opacity.
 */
#include "panel/kit/PanelDivider.h"

#include "glass/PanelColors.h"

#include <QPainter>

namespace kolvi {

PanelDivider::PanelDivider(Qt::Orientation orientation, qreal opacity, int length, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        // length counts only here. Its default of 0 leaves no height to paint, so an upright
        // divider needs one passed.
        setFixedSize(1, length);
    }
}

void PanelDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), PanelColors::white(m_opacity));
}

} // namespace kolvi
