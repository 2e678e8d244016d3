/*
 * Lists the session's screens as CaptureDisplay records and grabs their pictures from the X server
 * on the global thread pool. displays() hands out names, not QScreen pointers, and grab() looks
 * the names up again, so a screen that went away in between is noticed. grab() first has the
 * program's own windows left out, then starts one grabInto() per display and awaits them in list
 * order. The pictures leave through onGrabbed on the worker threads; the task's result tells only
 * whether the grabs succeeded.
 */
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

// Null when no connected screen has that name. The pointer belongs to Qt and is used at once, not
// kept.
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

// Runs on a worker thread; false when the server gave no picture.
bool grabInto(const QRect& area, XcbConnection::ImageTransfer transfer, qsizetype index,
              const ScreenSource::Grabbed& onGrabbed)
{
    QImage image = X11ScreenGrab::grab(area, transfer);
    if (image.isNull())
        return false;
    // Called before the worker's future finishes, so awaiting the future also waits for the
    // callback.
    onGrabbed(index, std::move(image));
    return true;
}

} // namespace

QtScreenSource::QtScreenSource(CaptureExclusions& exclusions, XcbConnection::ImageTransfer transfer)
    : m_exclusions(exclusions)
    , m_transfer(transfer)
{
}

QtScreenSource& QtScreenSource::shared()
{
    static QtScreenSource source(CaptureExclusions::shared());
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

QCoro::Task<Result<>> QtScreenSource::grab(QList<CaptureDisplay> displays, Grabbed onGrabbed)
{
    QList<QRect> areas;
    QList<QRect> rootAreas; // empty for a display that has gone
    for (const CaptureDisplay& display : std::as_const(displays)) {
        const QScreen* screen = screenNamed(display.name);
        // A lost display still gets an entry, which keeps rootAreas[i] in step with displays[i].
        // Its empty area makes X11ScreenGrab::grab return a null image, so it counts as a failed
        // grab.
        rootAreas.append(screen ? rootArea(screen) : QRect());
        if (screen)
            areas.append(screen->geometry());
    }
    const CaptureExclusions::Restorer leftOut = co_await m_exclusions.leaveOut(areas);
    QList<QFuture<bool>> grabs;
    for (qsizetype i = 0; i < rootAreas.size(); ++i)
        grabs.append(QtConcurrent::run(grabInto, rootAreas[i], m_transfer, i, onGrabbed));
    // Every grab ends before the windows come back and before the task does, a failed one too.
    std::optional<qsizetype> failed;
    // The co_await has to stand before the test of failed: the other way round, the first failure
    // would end the waiting for the later grabs. If grabs 1 and 2 fail, failed stays 1, whichever
    // of them ended first.
    for (qsizetype i = 0; i < grabs.size(); ++i)
        if (!co_await grabs[i] && !failed)
            failed = i;
    if (failed)
        co_return Result<>::failure(ScreenCaptureError::grabFailed(displays[*failed].name));
    co_return Result<>::success();
}

} // namespace kolvi
