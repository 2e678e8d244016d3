#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kolvi {

// The panel's outline: a rounded rectangle with a caret notch on its top edge pointing up at the
// tray icon. The caret's tip touches the top of the frame; the body starts caretHeight below it.
class FloatingGlassShape {
public:
    qreal cornerRadius = 22;
    qreal caretWidth = 20;
    qreal caretHeight = 9;
    qreal tipRadius = 3;
    // Offset of the caret from the frame's horizontal centre.
    qreal caretOffsetX = 0;

    QPainterPath path(const QRectF& frame) const;
};

} // namespace kolvi
