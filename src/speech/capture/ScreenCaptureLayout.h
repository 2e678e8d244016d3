#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kolvi {

// The rules of a capture that need no screen: image sizes, display order, labels and the
// region crop. All rectangles are in global coordinates (bottom-left origin, y up).
class ScreenCaptureLayout {
public:
    static constexpr int minimumRegionPixels = 4;
    static constexpr int fullCaptureJpegQuality = 65;
    static constexpr int regionJpegQuality = 72;

    // The image size for a display of displayPoints: one pixel per point at point size, else the
    // longer side exactly maxDimension (smaller displays scale up) and the shorter side in the
    // display's aspect ratio, truncated.
    static QSize imageSize(const QSizeF& displayPoints, bool atPointSize, int maxDimension);

    // Indices of frames with the one holding pointer first and the others in listed order.
    static QList<int> order(const QList<QRectF>& frames, const QPointF& pointer);

    // "screen N of M — …" for several displays, the fixed text for one.
    static QString label(int position, int count, bool isCursorScreen);

    // The display that holds the region's centre, else the first one; -1 when there is none.
    static int regionTarget(const QList<QRectF>& frames, const QRectF& region);

    // The region cut out of an image of size imagePixels showing frame, clipped to the image and
    // widened to whole pixels; none when the clipped part is narrower or lower than 4 pixels.
    static std::optional<QRect> regionCrop(const QRectF& region, const QRectF& frame, const QSize& imagePixels);
};

} // namespace kolvi
