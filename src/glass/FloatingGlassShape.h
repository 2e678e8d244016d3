#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kolvi {

// The panel's outline: a rounded body with a small caret on its top edge pointing up at the tray
// icon. The caret's tip touches the top of the rectangle; the body starts caretHeight below it.
class FloatingGlassShape {
public:
    qreal cornerRadius = 22;
    qreal caretWidth = 20;
    qreal caretHeight = 9;
    qreal caretTipRadius = 3;
    // Offset of the caret's tip from the rectangle's horizontal centre; positive to the right.
    qreal caretOffsetX = 0;
    // Distance by which the outline lies inside the rectangle it is drawn for.
    qreal inset = 0;

    // Empty when the rectangle leaves no room for a body below the caret.
    QPainterPath path(const QRectF& rect) const;
    // A copy drawn further inside by amount: stroking it with width w keeps the stroke inside.
    FloatingGlassShape insetBy(qreal amount) const;

    // Where the caret's tip lies: the requested offset, kept on the straight part of the top edge
    // with 2 px to spare; at the centre when the edge is too short for that.
    qreal caretTipX(const QRectF& rect) const;
    // The body's corner radius: at most half its height or width.
    qreal effectiveCornerRadius(const QRectF& rect) const;

private:
    QRectF insetRect(const QRectF& rect) const;
};

} // namespace kolvi
