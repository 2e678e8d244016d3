#pragma once

#include <QJsonObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace kolvi {

// The numbers of the screen and input tools: reading them from a call, turning the model's
// screenshot pixels into event positions, and the whole numbers echoed back.
class ToolCoordinates {
public:
    // The value under key when it is a finite number; anything else counts as missing.
    static std::optional<double> number(const QJsonObject& input, const QString& key);

    // The root position of the screenshot pixel (x, y): scaled to points and measured from the
    // captured display's top-left corner (Qt global coordinates). Far-off values are clamped.
    static QPoint eventPoint(double x, double y, double scaleX, double scaleY, QPointF displayOrigin);

    // Top-left corner, in Qt's global coordinates, of the display the model's coordinates refer to:
    // the one the last screenshot showed (its frame in global coordinates), else the primary screen.
    static QPointF displayOrigin(const std::optional<QRectF>& lastScreenshotFrame);

    // Truncated toward zero; values beyond the type's range are clamped to it.
    static qint64 whole64(double value);
    static qint32 whole32(double value);
};

} // namespace kolvi
