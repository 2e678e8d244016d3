/*
 * Sets up the panel's frameless window and keeps its shape in step with the card. The shape is
 * worked out again whenever the card, the window's size or the compositor's state changes, always
 * from the last card given to setCardRect().
 */
#include "overlay/panels/YorbTextInputWindow.h"

#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"

#include <QPainterPath>

namespace kolvi {

YorbTextInputWindow::YorbTextInputWindow(QWidget* parent)
    : OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint, parent)
{
    setObjectName(QStringLiteral("TypedRequestPanel"));
    setWindowTitle(QStringLiteral("Kolvi"));
    setAttribute(Qt::WA_TranslucentBackground);
    setOnEveryWorkspace();
    connect(&CompositorProbe::shared(), &CompositorProbe::compositingChanged, this, &YorbTextInputWindow::updateShape);
}

void YorbTextInputWindow::setCardRect(const QRectF& card, qreal cornerRadius)
{
    m_card = card;
    m_cornerRadius = cornerRadius;
    updateShape();
}

void YorbTextInputWindow::resizeEvent(QResizeEvent* event)
{
    OwnWindow::resizeEvent(event);
    updateShape();
}

void YorbTextInputWindow::updateShape()
{
    // Until the first setCardRect() the card is empty, and a mask made from it would leave nothing
    // of the window.
    if (CompositorProbe::isCompositing() || m_card.isEmpty()) {
        X11WindowShape::setWidgetMask(this, QRegion());
        return;
    }
    QPainterPath card;
    card.addRoundedRect(m_card, m_cornerRadius, m_cornerRadius);
    X11WindowShape::setWidgetMask(this, QRegion(card.toFillPolygon().toPolygon()));
}

} // namespace kolvi
