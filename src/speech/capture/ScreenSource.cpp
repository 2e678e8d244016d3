/*
 * Turns the many-display grab() into a grab of one, by passing a list of one and keeping the
 * picture its callback receives.
 */
#include "speech/capture/ScreenSource.h"

namespace kolvi {

QCoro::Task<Result<QImage>> ScreenSource::grabOne(CaptureDisplay display)
{
    QImage image;
    QList<CaptureDisplay> only{std::move(display)};
    // The callback writes to a local by reference, perhaps from another thread. That holds only
    // because grab() finishes its callbacks before its task ends.
    const Result<> grabbed =
        co_await grab(std::move(only), [&image](qsizetype, QImage taken) { image = std::move(taken); });
    if (!grabbed.isSuccess())
        co_return Result<QImage>::unsuccessful(grabbed);
    co_return Result<QImage>::success(image);
}

} // namespace kolvi
