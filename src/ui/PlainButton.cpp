/*
 * A button that paints nothing itself; the empty paintEvent has to exist because QAbstractButton
 * leaves it pure virtual.
 */
#include "ui/PlainButton.h"

#include "ui/PointerCursorView.h"

namespace kolvi {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    PointerCursorView::attach(this);
}

// Reaches only descendants that exist at the call, so build the label first.
void PlainButton::adoptLabelWidgets()
{
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlainButton::paintEvent(QPaintEvent*)
{
}

} // namespace kolvi
