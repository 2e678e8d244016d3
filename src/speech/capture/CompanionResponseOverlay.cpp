#include "speech/capture/CompanionResponseOverlay.h"

#include "platform/geometry/GlobalCoordinates.h"
#include "speech/capture/QtScreenSource.h"
#include "speech/capture/ScreenCaptureError.h"
#include "speech/capture/ScreenCaptureLayout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QImageWriter>
#include <QThreadPool>
#include <QtConcurrent>

namespace kolvi {

namespace {

// Runs on a worker thread. Empty when the image can't be encoded.
QByteArray encodeJpeg(const QImage& image, const QSize& size, int quality)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage sized =
        image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(sized) ? bytes : QByteArray();
}

void finishEncodings();

// Smooth scaling spreads its rows over the global thread pool. Two scalings started from inside
// that pool starve each other (one waited some 20 ms for threads its sibling held), so screens are
// encoded on threads of their own. Encodes use the image plugins: like the global pool's threads,
// these end before the application does.
QThreadPool* encodingThreads()
{
    static QThreadPool* const threads = [] {
        qAddPostRoutine(&finishEncodings);
        return new QThreadPool;
    }();
    return threads;
}

void finishEncodings()
{
    // A grab still running on the global pool starts its screen's encode when it ends.
    QThreadPool::globalInstance()->waitForDone();
    encodingThreads()->waitForDone();
}

QList<QRectF> framesOf(const QList<CaptureDisplay>& displays)
{
    QList<QRectF> frames;
    for (const CaptureDisplay& display : displays)
        frames.append(display.frame);
    return frames;
}

// The displays in order, the one under the pointer first; with allScreens false only that one,
// still labelled among all of them.
QCoro::Task<Result<QList<CompanionScreenCapture>>> captureScreens(bool atPointSize, int maxDimension,
                                                                  ScreenSource& source, bool allScreens)
{
    using Captures = Result<QList<CompanionScreenCapture>>;
    const QList<CaptureDisplay> listed = source.displays();
    if (listed.isEmpty())
        co_return Captures::failure(ScreenCaptureError::noDisplay());

    // One pointer reading serves the order and every record of this call.
    const QPointF pointer = source.pointerLocation();
    QList<CaptureDisplay> sorted;
    for (int index : ScreenCaptureLayout::order(framesOf(listed), pointer))
        sorted.append(listed[index]);
    if (!allScreens)
        sorted.resize(1);

    QList<QSize> sizes;
    for (const CaptureDisplay& display : std::as_const(sorted))
        sizes.append(ScreenCaptureLayout::imageSize(display.frame.size(), atPointSize, maxDimension));
    // Each display is encoded as soon as its own picture is there, while the others are still being grabbed.
    std::vector<std::optional<QFuture<QByteArray>>> encodings(sorted.size());
    // Taken here, so the application knows to wait for these threads before any grab can end.
    QThreadPool* const encoders = encodingThreads();
    auto encode = [&encodings, &sizes, encoders](qsizetype index, QImage image) {
        encodings[index] = QtConcurrent::run(encoders, encodeJpeg, std::move(image), sizes.at(index),
                                             ScreenCaptureLayout::fullCaptureJpegQuality);
    };
    const Result<> grabbed = co_await source.grab(sorted, encode);
    if (!grabbed.isSuccess())
        co_return Captures::unsuccessful(grabbed);

    QList<CompanionScreenCapture> records;
    const int count = int(listed.size());
    for (int i = 0; i < int(sorted.size()); ++i) {
        if (!encodings[i])
            continue; // the others keep their numbers
        QByteArray jpeg = co_await *encodings[i];
        if (jpeg.isEmpty())
            continue;
        const QRectF& frame = sorted[i].frame;
        const bool isCursorScreen = GlobalCoordinates::contains(frame, pointer);
        records.append({std::move(jpeg), ScreenCaptureLayout::label(i + 1, count, isCursorScreen), isCursorScreen,
                        int(frame.width()), int(frame.height()), frame, sizes[i].width(), sizes[i].height()});
    }
    if (records.isEmpty())
        co_return Captures::failure(ScreenCaptureError::noScreenCaptured());
    co_return Captures::success(records);
}

} // namespace

QCoro::Task<Result<QList<CompanionScreenCapture>>> captureAllScreens(bool atPointSize, int maxDimension)
{
    co_return co_await captureScreens(atPointSize, maxDimension, QtScreenSource::shared(), true);
}

QCoro::Task<Result<QList<CompanionScreenCapture>>> captureAllScreens(bool atPointSize, int maxDimension,
                                                                     ScreenSource& source)
{
    co_return co_await captureScreens(atPointSize, maxDimension, source, true);
}

QCoro::Task<Result<QList<CompanionScreenCapture>>> captureCursorScreen(bool atPointSize, int maxDimension)
{
    co_return co_await captureScreens(atPointSize, maxDimension, QtScreenSource::shared(), false);
}

QCoro::Task<Result<QList<CompanionScreenCapture>>> captureCursorScreen(bool atPointSize, int maxDimension,
                                                                       ScreenSource& source)
{
    co_return co_await captureScreens(atPointSize, maxDimension, source, false);
}

QCoro::Task<Result<QByteArray>> captureRegion(QRectF region)
{
    co_return co_await captureRegion(region, QtScreenSource::shared());
}

QCoro::Task<Result<QByteArray>> captureRegion(QRectF region, ScreenSource& source)
{
    using Region = Result<QByteArray>;
    const QList<CaptureDisplay> listed = source.displays();
    const int target = ScreenCaptureLayout::regionTarget(framesOf(listed), region);
    if (target < 0)
        co_return Region::failure(ScreenCaptureError::noDisplayForRegion());

    const CaptureDisplay& display = listed[target];
    const Result<QImage> grabbed = co_await source.grabOne(display);
    if (!grabbed.isSuccess())
        co_return Region::unsuccessful(grabbed);
    const QImage& image = grabbed.value();

    const std::optional<QRect> crop = ScreenCaptureLayout::regionCrop(region, display.frame, image.size());
    if (!crop || image.isNull())
        co_return Region::failure(ScreenCaptureError::regionEmpty());
    const QImage cut = image.copy(*crop);
    QByteArray jpeg = co_await QtConcurrent::run(encodingThreads(), encodeJpeg, cut, cut.size(),
                                                 ScreenCaptureLayout::regionJpegQuality);
    if (jpeg.isEmpty())
        co_return Region::failure(ScreenCaptureError::regionEncodingFailed());
    co_return Region::success(jpeg);
}

} // namespace kolvi
