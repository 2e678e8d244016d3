/*
 * Maps points and rectangles between Qt's global space and the program's y-up one with two numbers
 * read from the primary screen. The rectangle overloads go through the point ones, while
 * screenFrames() and pointerLocation() take a new mapping from current() at each call. An instance
 * keeps the numbers it was made with, so one held across a screen change still maps by the old
 * layout.
 */
#include "platform/geometry/GlobalCoordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

GlobalCoordinates::GlobalCoordinates(const QRectF& primaryQtGeometry)
    : m_originX(primaryQtGeometry.x())
    , m_primaryBottom(primaryQtGeometry.y() + primaryQtGeometry.height())
{
}

GlobalCoordinates GlobalCoordinates::current()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen both numbers are 0: x passes through and y only changes sign.
    return GlobalCoordinates(primary ? QRectF(primary->geometry()) : QRectF());
}

QPointF GlobalCoordinates::fromQt(const QPointF& qtPoint) const
{
    return {qtPoint.x() - m_originX, m_primaryBottom - qtPoint.y()};
}

QPointF GlobalCoordinates::toQt(const QPointF& globalPoint) const
{
    return {globalPoint.x() + m_originX, m_primaryBottom - globalPoint.y()};
}

QRectF GlobalCoordinates::fromQt(const QRectF& qtRect) const
{
    // The Qt rectangle's bottom edge becomes the global rectangle's origin.
    const QPointF origin = fromQt(QPointF(qtRect.x(), qtRect.y() + qtRect.height()));
    return {origin, qtRect.size()};
}

QRectF GlobalCoordinates::toQt(const QRectF& globalRect) const
{
    // A y-up rectangle's top edge is y + height: with the primary bottom at 1080, y 780 and height
    // 200 give Qt y 1080 - 980 = 100.
    const QPointF topLeft = toQt(QPointF(globalRect.x(), globalRect.y() + globalRect.height()));
    return {topLeft, globalRect.size()};
}

QRectF GlobalCoordinates::frameOf(const QScreen* screen) const
{
    return screen ? fromQt(QRectF(screen->geometry())) : QRectF();
}

QList<QRectF> GlobalCoordinates::screenFrames()
{
    const GlobalCoordinates coordinates = current();
    const QScreen* primary = QGuiApplication::primaryScreen();
    QList<QRectF> frames;
    if (primary)
        frames.append(coordinates.frameOf(primary));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            frames.append(coordinates.frameOf(screen));
    }
    return frames;
}

QPointF GlobalCoordinates::toScreenLocal(const QRectF& screenFrame, const QPointF& globalPoint)
{
    return {globalPoint.x() - screenFrame.x(), screenFrame.y() + screenFrame.height() - globalPoint.y()};
}

QPointF GlobalCoordinates::fromScreenLocal(const QRectF& screenFrame, const QPointF& localPoint)
{
    return {screenFrame.x() + localPoint.x(), screenFrame.y() + screenFrame.height() - localPoint.y()};
}

QPointF GlobalCoordinates::pointerLocation()
{
    return current().fromQt(QPointF(QCursor::pos()));
}

bool GlobalCoordinates::contains(const QRectF& rect, const QPointF& point)
{
    // QRectF::contains() counts the far edges too; here x 1920 falls only in the second of two
    // frames spanning 0 to 1920 and 1920 to 3840.
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top()
        && point.y() < rect.top() + rect.height();
}

} // namespace kolvi
