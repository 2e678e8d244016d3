#include "tools/framework/ToolInput.h"

#include "platform/JsonInteger.h"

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
    const std::optional<qint64> number = JsonInteger::read(input.value(key), min, max);
    return number ? std::optional(int(*number)) : std::nullopt;
}

} // namespace kolvi
