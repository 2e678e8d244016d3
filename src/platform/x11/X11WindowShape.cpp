#include "platform/x11/X11WindowShape.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace kolvi {

void X11WindowShape::setBoundingRegion(QWindow* window, const QRegion& region)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const qreal ratio = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(region.rectCount()));
    for (const QRect& rect : region) {
        const QRect device(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                           QPoint(qRound((rect.right() + 1) * ratio) - 1, qRound((rect.bottom() + 1) * ratio) - 1));
        rectangles.push_back({qint16(device.x()), qint16(device.y()), quint16(device.width()), quint16(device.height())});
    }
    xcb_connection_t* connection = x11->connection();
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

} // namespace kolvi
