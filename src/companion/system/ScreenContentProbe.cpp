/*
 * Grabs the first display once and reports only the size of the scaled image, keeping a failed
 * grab, a missing display and an empty image apart.
 */
#include "companion/system/ScreenContentProbe.h"

#include "speech/capture/ScreenSource.h"

namespace kolvi {

DisplayStillProbe::DisplayStillProbe(std::unique_ptr<ScreenSource> source) : m_source(std::move(source))
{
}

DisplayStillProbe::~DisplayStillProbe() = default;

QCoro::Task<Result<std::optional<QSize>>> DisplayStillProbe::captureStill(QSize size)
{
    const QList<CaptureDisplay> displays = m_source->displays();
    if (displays.isEmpty())
        co_return Result<std::optional<QSize>>::success(std::nullopt);
    const Result<QImage> grabbed = co_await m_source->grabOne(displays.first());
    if (!grabbed.isSuccess())
        co_return Result<std::optional<QSize>>::unsuccessful(grabbed);
    const QImage& image = grabbed.value();
    // A null image still counts as success, with the invalid size -1 by -1, unlike the nullopt for
    // no display.
    if (image.isNull())
        co_return Result<std::optional<QSize>>::success(QSize());
    co_return Result<std::optional<QSize>>::success(image.scaled(size, Qt::IgnoreAspectRatio).size());
}

} // namespace kolvi
