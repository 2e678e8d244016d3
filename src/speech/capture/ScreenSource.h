#pragma once

#include "platform/Result.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

namespace kolvi {

// One display as the capture sees it.
struct CaptureDisplay {
    QString name; // identifies the display to grab()
    QRectF frame; // global coordinates (bottom-left origin, y up), in points
    qreal backingScale = 1.0; // pixels per point
};

// Where the capture gets its displays, the pointer and the pixels from. The real source reads the
// QScreens of the X11 session; tests put in fakes.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // Takes the image of the display at index in the list given to grab().
    using Grabbed = std::function<void(qsizetype index, QImage image)>;

    // The connected displays in the window system's order.
    virtual QList<CaptureDisplay> displays() const = 0;
    // The pointer location in global coordinates.
    virtual QPointF pointerLocation() const = 0;
    // Grabs the displays, each at its full backing resolution with the pointer drawn and the
    // program's own windows left out, and hands each image to onGrabbed as soon as it is there,
    // which may be before the ones listed before it, on another thread, and while another display's
    // call runs; every call is over before the task ends. The first failure, in the given order,
    // ends the task as a failure. A null image stands for a display that gave no picture.
    virtual QCoro::Task<Result<>> grab(QList<CaptureDisplay> displays, Grabbed onGrabbed) = 0;

    // The image of one display, grabbed as grab() does.
    QCoro::Task<Result<QImage>> grabOne(CaptureDisplay display);
};

} // namespace kolvi
