#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kolvi {

// Members of a tool call's input, by key and JSON type.
class ToolInput {
public:
    // The member when it is a JSON string (an empty one included).
    static std::optional<QString> text(const QJsonObject& input, const QString& key);
    // The member when it is a JSON string with at least one character.
    static std::optional<QString> nonEmptyText(const QJsonObject& input, const QString& key);
    // The string member without white space and line breaks at either end; none when that leaves
    // nothing (or the member is absent or not a string).
    static std::optional<QString> trimmedText(const QJsonObject& input, const QString& key);
    // The member when it is a whole number from min to max.
    static std::optional<int> integer(const QJsonObject& input, const QString& key, int min, int max);
};

} // namespace kolvi
