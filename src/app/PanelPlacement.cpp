/*
 * Works out the panel's frame and caret offset from screen, work area and icon geometry, and
 * formats the result for the log.
 */
#include "app/PanelPlacement.h"

namespace kolvi {

PanelPlacement PanelPlacement::compute(const QRectF& screenFrame, const QRectF& visibleFrame,
                                       const std::optional<QRectF>& buttonFrame, const QSizeF& size)
{
    // In global coordinates. With a screen from 0 to 1920, an icon centred at 1900 and a panel 400
    // wide, originX starts at 1700, is cut to 1512 (1920 - 8 - 400), and the caret moves 188 right
    // of the panel's middle.
    const qreal anchorX = buttonFrame ? buttonFrame->center().x() : screenFrame.right() - anchorInsetWithoutIcon;
    qreal originX = anchorX - size.width() / 2;
    const qreal leftLimit = visibleFrame.left() + edgeMargin;
    const qreal rightLimit = screenFrame.right() - edgeMargin - size.width();
    // A panel wider than the screen stays centred on its anchor.
    if (leftLimit <= rightLimit) {
        if (originX <= leftLimit)
            originX = leftLimit;
        if (originX > rightLimit)
            originX = rightLimit;
    }
    PanelPlacement placement;
    placement.frame = QRectF(QPointF(originX, visibleFrame.top() + dropGap), size);
    // Taken after the clamping: zero unless the panel was pushed sideways, negative when the icon
    // lies left of its middle.
    placement.caretOffsetX = anchorX - (originX + size.width() / 2);
    return placement;
}

QString PanelPlacement::logLine(const QRectF& visibleFrame, const std::optional<QRectF>& buttonFrame) const
{
    // -1 in the button fields marks a tray that gave no geometry.
    const qreal buttonY = buttonFrame ? buttonFrame->top() : -1;
    const qreal buttonHeight = buttonFrame ? buttonFrame->height() : -1;
    const qreal buttonMidX = buttonFrame ? buttonFrame->center().x() : -1;
    return QString::asprintf("panel pos: menuBarBottom=%.0f btn(y=%.0f h=%.0f midX=%.0f) fit=%.0fx%.0f "
                             "origin=(%.0f,%.0f) windowTop=%.0f caretTip=%.0f gap=%.0f",
                             visibleFrame.top(), buttonY, buttonHeight, buttonMidX, frame.width(), frame.height(),
                             frame.left(), frame.top(), frame.top(), frame.top(), frame.top() - visibleFrame.top());
}

} // namespace kolvi
