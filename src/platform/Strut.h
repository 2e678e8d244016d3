#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace kolvi {

// The room a desktop bar keeps for itself along the edges of the root window (EWMH
// _NET_WM_STRUT_PARTIAL, or the older _NET_WM_STRUT), in root-window pixels. Each edge's
// thickness is counted from that edge of the whole root window, over the span given.
struct Strut {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int leftStartY = 0;
    int leftEndY = 0;
    int rightStartY = 0;
    int rightEndY = 0;
    int topStartX = 0;
    int topEndX = 0;
    int bottomStartX = 0;
    int bottomEndX = 0;

    // From the property's values: twelve for the partial form, four for the older one (whose
    // spans are whole edges). None for any other count.
    static std::optional<Strut> fromValues(const QList<quint32>& values, QSize root);

    // The part of a monitor no bar keeps: the monitor less the struts that reach into it. The
    // desktop's own work area (_NET_WORKAREA, one rectangle for every monitor) narrows it further
    // where the two overlap, for bars that publish no strut.
    static QRect workArea(const QRect& monitor, QSize root, const QList<Strut>& struts,
                          const std::optional<QRect>& desktopWorkArea);
};

} // namespace kolvi
