#include "speech/capture/QtScreenSource.h"

#include "platform/geometry/GlobalCoordinates.h"
#include "speech/capture/ScreenCaptureError.h"
#include "speech/capture/X11ScreenGrab.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>

namespace kolvi {

namespace {

QScreen* screenNamed(const QString& name)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [&](QScreen* s) { return s->name() == name; });
    return found == screens.end() ? nullptr : *found;
}

// The screen's part of the root window, in the server's pixels.
QRect rootArea(const QScreen* screen)
{
    const qreal scale = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    return {(QPointF(geometry.topLeft()) * scale).toPoint(), (QSizeF(geometry.size()) * scale).toSize()};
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
    QList<QRect> rootAreas; // empty for a display that has gone
    for (const CaptureDisplay& display : std::as_const(displays)) {
        const QScreen* screen = screenNamed(display.name);
        rootAreas.append(screen ? rootArea(screen) : QRect());
        if (screen)
            areas.append(screen->geometry());
    }
    const CaptureExclusions::Restorer leftOut = co_await m_exclusions.leaveOut(areas);
    QList<QFuture<QImage>> grabs;
    for (const QRect& area : std::as_const(rootAreas))
        grabs.append(QtConcurrent::run(&X11ScreenGrab::grab, area));
    QList<QImage> images;
    for (qsizetype i = 0; i < grabs.size(); ++i) {
        QImage image = co_await grabs[i];
        if (image.isNull())
            co_return Result<QList<QImage>>::failure(ScreenCaptureError::grabFailed(displays[i].name));
        images.append(std::move(image));
    }
    co_return Result<QList<QImage>>::success(images);
}

} // namespace kolvi
