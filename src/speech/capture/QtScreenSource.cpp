#include "speech/capture/QtScreenSource.h"

#include "platform/geometry/GlobalCoordinates.h"
#include "speech/capture/ScreenCaptureError.h"
#include "speech/capture/X11CaptureSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace kolvi {

namespace {

QScreen* screenNamed(const QString& name)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [&](QScreen* s) { return s->name() == name; });
    return found == screens.end() ? nullptr : *found;
}

// The screen's pixels in an image that is the only holder of its data: the grabbed pixmap is gone
// before anything draws into the image, so drawing the pointer copies nothing.
QImage grabbedImage(QScreen* screen)
{
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

void drawPointer(QImage& image, const QScreen* screen, const X11CaptureSupport::PointerImage& pointer)
{
    const qreal scale = screen->devicePixelRatio();
    const QPoint screenOrigin = (QPointF(screen->geometry().topLeft()) * scale).toPoint();
    QPainter painter(&image);
    painter.drawImage(pointer.topLeft - screenOrigin, pointer.image);
}

} // namespace

QtScreenSource::QtScreenSource(CaptureExclusions& exclusions)
    : m_exclusions(exclusions)
{
}

QtScreenSource& QtScreenSource::shared()
{
    static QtScreenSource source;
    return source;
}

QList<CaptureDisplay> QtScreenSource::displays() const
{
    const GlobalCoordinates coordinates = GlobalCoordinates::current();
    QList<CaptureDisplay> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.append({screen->name(), coordinates.frameOf(screen), screen->devicePixelRatio()});
    return result;
}

QPointF QtScreenSource::pointerLocation() const
{
    return GlobalCoordinates::pointerLocation();
}

QCoro::Task<Result<QList<QImage>>> QtScreenSource::grab(QList<CaptureDisplay> displays)
{
    QList<QRect> areas;
    for (const CaptureDisplay& display : std::as_const(displays))
        if (const QScreen* screen = screenNamed(display.name))
            areas.append(screen->geometry());
    const CaptureExclusions::Restorer leftOut = co_await m_exclusions.leaveOut(areas);
    const std::optional<X11CaptureSupport::PointerImage> pointer = X11CaptureSupport::pointerImage();
    QList<QImage> images;
    for (const CaptureDisplay& display : std::as_const(displays)) {
        QScreen* screen = screenNamed(display.name);
        QImage image = grabbedImage(screen);
        if (image.isNull())
            co_return Result<QList<QImage>>::failure(ScreenCaptureError::grabFailed(display.name));
        if (pointer)
            drawPointer(image, screen, *pointer);
        images.append(image);
    }
    co_return Result<QList<QImage>>::success(images);
}

} // namespace kolvi
