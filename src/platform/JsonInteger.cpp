#include "platform/JsonInteger.h"

#include <cmath>

namespace kolvi {

namespace {

// 2^63: the first double past the largest qint64. -2^63 is the smallest qint64 itself.
constexpr double pastLargest = 9223372036854775808.0;

bool isWholeInRange(double number)
{
    // Written so that NaN fails too.
    return number >= -pastLargest && number < pastLargest && std::trunc(number) == number;
}

std::optional<qint64> within(qint64 whole, qint64 min, qint64 max)
{
    return whole >= min && whole <= max ? std::optional(whole) : std::nullopt;
}

} // namespace

std::optional<qint64> JsonInteger::read(const QJsonValue& value, qint64 min, qint64 max)
{
    if (!value.isDouble() || !isWholeInRange(value.toDouble()))
        return std::nullopt;
    // Exact where the double is not: Qt keeps a whole number it parsed as a 64-bit integer.
    return within(value.toInteger(), min, max);
}

std::optional<qint64> JsonInteger::fromDouble(double number, qint64 min, qint64 max)
{
    return isWholeInRange(number) ? within(qint64(number), min, max) : std::nullopt;
}

} // namespace kolvi
