/*
 * Reads typed values out of a tool's JSON input and returns nullopt for a missing key, a wrong
 * type or a value outside the rules, so callers need one check. The stricter text readers build on
 * text().
 */
#include "tools/ToolInput.h"

#include <cmath>

namespace kolvi {

std::optional<QString> ToolInput::text(const QJsonObject& input, const QString& key)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QString> ToolInput::nonEmptyText(const QJsonObject& input, const QString& key)
{
    const std::optional<QString> value = text(input, key);
    return value && !value->isEmpty() ? value : std::nullopt;
}

std::optional<QString> ToolInput::trimmedText(const QJsonObject& input, const QString& key)
{
    const std::optional<QString> value = text(input, key);
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

std::optional<int> ToolInput::integer(const QJsonObject& input, const QString& key, int min, int max)
{
    const QJsonValue value = input.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 3.0 passes and 3.5 does not. Both bounds are inclusive,
    // and they are checked before the cast because converting a double that int cannot hold is
    // undefined.
    if (!std::isfinite(number) || number != std::floor(number) || number < min || number > max)
        return std::nullopt;
    return int(number);
}

} // namespace kolvi
