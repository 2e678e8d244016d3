/*
 * Reads numbers from a tool call's JSON and converts screenshot pixels to desktop positions.
 * displayOrigin() picks the corner to measure from and eventPoint() adds the scaled pixel to it.
 * The two whole-number helpers share one clamping template, so an out-of-range value does not
 * reach the integer cast, where it would be undefined behaviour.
 */
#include "tools/desktop/screen/ToolCoordinates.h"

#include "platform/geometry/GlobalCoordinates.h"

#include <QGuiApplication>
#include <QJsonValue>
#include <QScreen>

#include <cmath>
#include <limits>

namespace kolvi {

namespace {

template <typename Int> Int truncatedClamped(double value)
{
    // -min is a power of two, so both limits are exact doubles.
    constexpr double limit = -double(std::numeric_limits<Int>::min());
    // NaN fails both comparisons below and would fall through to the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<Int>::max();
    if (value <= -limit)
        return std::numeric_limits<Int>::min();
    return Int(std::trunc(value));
}

} // namespace

std::optional<double> ToolCoordinates::number(const QJsonObject& input, const QString& key)
{
    const QJsonValue value = input.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

QPointF ToolCoordinates::displayOrigin(const std::optional<QRectF>& lastScreenshotFrame)
{
    if (lastScreenshotFrame)
        return GlobalCoordinates::current().toQt(*lastScreenshotFrame).topLeft();
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? QPointF(primary->geometry().topLeft()) : QPointF();
}

QPoint ToolCoordinates::eventPoint(double x, double y, double scaleX, double scaleY, QPointF displayOrigin)
{
    // With origin (1920, 0) and both scales 1.25, pixel (120, 40) becomes (2070, 50).
    return QPoint(whole32(displayOrigin.x() + x * scaleX), whole32(displayOrigin.y() + y * scaleY));
}

qint64 ToolCoordinates::whole64(double value)
{
    return truncatedClamped<qint64>(value);
}

qint32 ToolCoordinates::whole32(double value)
{
    return truncatedClamped<qint32>(value);
}

} // namespace kolvi
