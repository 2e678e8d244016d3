/*
 * A button that draws nothing itself and shows only its child widgets.
 */
#include "app/YorbPlainButton.h"

#include "app/PointerCursorView.h"

namespace kolvi {

YorbPlainButton::YorbPlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    PointerCursorView::attach(this);
}

// Lets clicks on the children reach the button. Covers only those present at the call.
void YorbPlainButton::adoptLabelWidgets()
{
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void YorbPlainButton::paintEvent(QPaintEvent*)
{
}

} // namespace kolvi
