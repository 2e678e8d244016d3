#pragma once

#include "platform/Result.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace kolvi {

// One display as the capture sees it.
struct CaptureDisplay {
    QString name;               // identifies the display to grab()
    QRectF frame;               // global coordinates (bottom-left origin, y up), in points
    qreal backingScale = 1.0;   // pixels per point
};

// Where the capture gets its displays, the pointer and the pixels from. The real source reads the
// QScreens of the X11 session; tests put in fakes.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // The connected displays in the window system's order.
    virtual QList<CaptureDisplay> displays() const = 0;
    // The pointer location in global coordinates.
    virtual QPointF pointerLocation() const = 0;
    // One image per display, in the given order, at the display's full backing resolution, with the
    // pointer drawn and the program's own windows left out. The first failure, in the given order,
    // ends the call. A null image stands for a display that gave no picture.
    virtual QCoro::Task<Result<QList<QImage>>> grab(QList<CaptureDisplay> displays) = 0;
};

} // namespace kolvi
