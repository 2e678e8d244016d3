#pragma once

#include "platform/x11/XcbConnection.h"

#include <QList>
#include <QRect>

namespace kolvi {

// Where on each monitor windows may go without covering the desktop's own bars: the monitor less
// the struts of its dock windows, narrowed by the desktop's _NET_WORKAREA. (The toolkit's own
// answer drops the work area as soon as there are two monitors, and knows nothing of struts.)
// A few round trips on a connection of its own; any thread.
class X11WorkAreas {
public:
    X11WorkAreas() = default;
    virtual ~X11WorkAreas() = default;
    X11WorkAreas(const X11WorkAreas&) = delete;
    X11WorkAreas& operator=(const X11WorkAreas&) = delete;

    // The work area of each monitor, in the same order, in root-window pixels; the monitors
    // themselves when the display can't be read.
    virtual QList<QRect> read(const QList<QRect>& monitors) const;

private:
    XcbConnection m_connection;
};

} // namespace kolvi
