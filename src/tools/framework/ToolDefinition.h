#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi {

// Builds one tool definition for the model: "name", "description" and an object "input_schema"
// with its "properties" and "required" list.
class ToolDefinition {
public:
    ToolDefinition(const QString& name, const QString& description);

    ToolDefinition& string(const QString& name, const QString& description, const QStringList& enumValues = {});
    ToolDefinition& number(const QString& name, const QString& description);
    ToolDefinition& required(const QStringList& names);
    // The schema carries no "required" key at all (an empty list is the default).
    ToolDefinition& withoutRequired();

    QJsonObject build() const;

private:
    ToolDefinition& property(const QString& name, const QString& type, const QString& description,
                             const QStringList& enumValues);

    QString m_name;
    QString m_description;
    QJsonObject m_properties;
    std::optional<QStringList> m_required = QStringList();
};

} // namespace kolvi
