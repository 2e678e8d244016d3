/*
 * Sets the hand cursor on the control itself, with no overlay.
 */
#include "ui/PointerCursorView.h"

#include <QWidget>

namespace kolvi {

void PointerCursorView::attach(QWidget* control)
{
    control->setCursor(Qt::PointingHandCursor);
}

} // namespace kolvi
