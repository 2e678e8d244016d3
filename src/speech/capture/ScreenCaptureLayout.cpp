/*
 * Pure arithmetic on rectangles and sizes, with no state and no window system calls. For full
 * captures order() picks the sequence of displays, imageSize() the pixels each is scaled to and
 * label() the text that goes with it. For a region, regionTarget() picks the display and
 * regionCrop() then turns the region into pixels of that display's picture.
 */
#include "speech/capture/ScreenCaptureLayout.h"

#include "platform/geometry/GlobalCoordinates.h"

#include <algorithm>
#include <numeric>

namespace kolvi {

QSize ScreenCaptureLayout::imageSize(const QSizeF& displayPoints, bool atPointSize, int maxDimension)
{
    if (atPointSize)
        return {int(displayPoints.width()), int(displayPoints.height())};
    const double w = displayPoints.width();
    const double h = displayPoints.height();
    // Guards the divisions below. The invalid size returned here makes the JPEG encoder give no
    // bytes.
    if (w <= 0 || h <= 0)
        return {};
    const double aspect = w / h;
    // With maxDimension 1280, a display of 1366x768 gives 1280x719 (719.65 truncated) and one of
    // 768x1366 gives 719x1280. A square one takes the last line, where both sides come out equal.
    if (w < h)
        return {int(aspect * maxDimension), maxDimension};
    return {maxDimension, int(maxDimension / aspect)};
}

QList<int> ScreenCaptureLayout::order(const QList<QRectF>& frames, const QPointF& pointer)
{
    QList<int> indices(frames.size());
    std::iota(indices.begin(), indices.end(), 0);
    // Displays that both hold the pointer, or both don't, compare as equal, and the stable sort
    // leaves those in listed order. With the pointer on the last of three the result is 2, 0, 1;
    // with it on none, 0, 1, 2.
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        return GlobalCoordinates::contains(frames[a], pointer) && !GlobalCoordinates::contains(frames[b], pointer);
    });
    return indices;
}

QString ScreenCaptureLayout::label(int position, int count, bool isCursorScreen)
{
    if (count == 1)
        return QStringLiteral("user's screen (cursor is here)");
    return QStringLiteral("screen %1 of %2").arg(position).arg(count)
        + (isCursorScreen ? QStringLiteral(" \u2014 cursor is on this screen (primary focus)")
                          : QStringLiteral(" \u2014 secondary screen"));
}

int ScreenCaptureLayout::regionTarget(const QList<QRectF>& frames, const QRectF& region)
{
    if (frames.isEmpty())
        return -1;
    const auto holder = std::find_if(frames.begin(), frames.end(), [&](const QRectF& frame) {
        return GlobalCoordinates::contains(frame, region.center());
    });
    // Falling back to the first display doesn't promise an overlap; regionCrop() still rejects a
    // region that misses it.
    return holder == frames.end() ? 0 : int(holder - frames.begin());
}

std::optional<QRect> ScreenCaptureLayout::regionCrop(const QRectF& region, const QRectF& frame,
                                                     const QSize& imagePixels)
{
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    // For a frame of 1000x800 at the origin and an image of 2000x1600 both factors are 2. A region
    // at (100, 600) of 200x100 then starts at x 200 and y (800 - 700) * 2 = 200, and measures
    // 400x200 pixels.
    const double sx = imagePixels.width() / frame.width();
    const double sy = imagePixels.height() / frame.height();
    // Image rows run from the top, global y from the bottom.
    const QRectF wanted((region.left() - frame.left()) * sx,
                        (frame.top() + frame.height() - (region.top() + region.height())) * sy, region.width() * sx,
                        region.height() * sy);
    const QRectF clipped = wanted.intersected(QRectF(QPointF(0, 0), QSizeF(imagePixels)));
    // Measured after clipping, so a large region that only grazes the display is refused too.
    if (clipped.width() < minimumRegionPixels || clipped.height() < minimumRegionPixels)
        return std::nullopt;
    // Rounds outwards: 10.4 to 20.6 becomes 10 to 21. The clip bounds are whole pixels, so the
    // result can't leave the image.
    return clipped.toAlignedRect();
}

} // namespace kolvi
