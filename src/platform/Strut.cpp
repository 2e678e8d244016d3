/*
 * Parses strut property values and cuts the space they claim out of a monitor's rectangle.
 * fromValues() builds the structs; workArea() intersects each strut's four edge rectangles with
 * the monitor and pulls that side inwards. Every strut is measured against the same monitor, so
 * their order does not matter.
 */
#include "platform/Strut.h"

#include <algorithm>

namespace kolvi {

std::optional<Strut> Strut::fromValues(const QList<quint32>& values, QSize root)
{
    // The cap of 2^30 keeps each value within int and leaves headroom for the arithmetic in
    // workArea().
    const auto at = [&values](qsizetype i) { return int(std::min<quint32>(values[i], 1u << 30)); };
    if (values.size() == 4) {
        return Strut{
            at(0), at(1),           at(2), at(3), 0, root.height() - 1, 0, root.height() - 1, 0, root.width() - 1,
            0,     root.width() - 1};
    }
    if (values.size() < 12)
        return std::nullopt;
    return Strut{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11)};
}

QRect Strut::workArea(const QRect& monitor, QSize root, const QList<Strut>& struts,
                      const std::optional<QRect>& desktopWorkArea)
{
    QRect area = monitor;
    for (const Strut& strut : struts) {
        // What each edge keeps, as rectangles of the root window; only the part over this monitor counts.
        const QRect left = QRect(QPoint(0, strut.leftStartY), QPoint(strut.left - 1, strut.leftEndY)) & monitor;
        const QRect right =
            QRect(QPoint(root.width() - strut.right, strut.rightStartY), QPoint(root.width() - 1, strut.rightEndY))
            & monitor;
        const QRect top = QRect(QPoint(strut.topStartX, 0), QPoint(strut.topEndX, strut.top - 1)) & monitor;
        const QRect bottom =
            QRect(QPoint(strut.bottomStartX, root.height() - strut.bottom), QPoint(strut.bottomEndX, root.height() - 1))
            & monitor;
        // QRect edges are inclusive, hence the one-pixel steps. For a monitor starting at x 1920
        // and a left strut of 1970, the overlap is 1920 to 1969 and the area starts at 1970. A
        // thickness of 0 gives an empty rectangle and changes nothing.
        if (!left.isEmpty())
            area.setLeft(std::max(area.left(), left.right() + 1));
        if (!right.isEmpty())
            area.setRight(std::min(area.right(), right.left() - 1));
        if (!top.isEmpty())
            area.setTop(std::max(area.top(), top.bottom() + 1));
        if (!bottom.isEmpty())
            area.setBottom(std::min(area.bottom(), bottom.top() - 1));
    }
    if (area.isEmpty())
        area = monitor; // bars that leave nothing are not believed
    if (desktopWorkArea) {
        const QRect narrowed = area & *desktopWorkArea;
        if (!narrowed.isEmpty())
            area = narrowed;
    }
    return area;
}

} // namespace kolvi
