#include "ui/FloatingPlacement.h"

#include "platform/geometry/ClearPlacement.h"
#include "platform/x11/X11WorkAreas.h"

#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

namespace {

// The screen's frame in the root window's pixels, and the work area found there back in the
// toolkit's coordinates (which keep a screen's top-left corner and divide its size by its scale).
QRect x11WorkArea(const QScreen* screen)
{
    static const X11WorkAreas workAreas;
    const QRect frame = screen->geometry();
    const qreal scale = screen->devicePixelRatio();
    const QRect native(frame.topLeft(), (QSizeF(frame.size()) * scale).toSize());
    const QRect area = workAreas.read({native}).value(0, native);
    const QPointF offset = QPointF(area.topLeft() - native.topLeft()) / scale;
    return QRectF(QPointF(frame.topLeft()) + offset, QSizeF(area.size()) / scale).toAlignedRect() & frame;
}

} // namespace

FloatingPlacement::Screen FloatingPlacement::of(const QScreen* screen)
{
    if (!screen)
        return {};
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return {screen->geometry(), x11 ? x11WorkArea(screen) : screen->availableGeometry()};
}

QRect FloatingPlacement::clear(const QRect& wanted, const Screen& screen, const QRegion& covered)
{
    if (screen.workArea.isEmpty())
        return wanted; // no screen to keep it on
    QList<QRectF> obstacles;
    for (const QRect& rect : covered)
        obstacles.append(QRectF(rect));
    return ClearPlacement::place(QRectF(wanted), obstacles, QRectF(screen.workArea), coverGap).toRect();
}

} // namespace kolvi
