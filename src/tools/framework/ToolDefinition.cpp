#include "tools/framework/ToolDefinition.h"

namespace kolvi {

ToolDefinition::ToolDefinition(const QString& name, const QString& description)
    : m_name(name)
    , m_description(description)
{
}

ToolDefinition& ToolDefinition::property(const QString& name, const QString& type, const QString& description,
                                         const QStringList& enumValues)
{
    QJsonObject property{{QStringLiteral("type"), type}, {QStringLiteral("description"), description}};
    if (!enumValues.isEmpty())
        property.insert(QStringLiteral("enum"), QJsonArray::fromStringList(enumValues));
    m_properties.insert(name, property);
    return *this;
}

ToolDefinition& ToolDefinition::string(const QString& name, const QString& description, const QStringList& enumValues)
{
    return property(name, QStringLiteral("string"), description, enumValues);
}

ToolDefinition& ToolDefinition::number(const QString& name, const QString& description)
{
    return property(name, QStringLiteral("number"), description, {});
}

ToolDefinition& ToolDefinition::required(const QStringList& names)
{
    m_required = names;
    return *this;
}

ToolDefinition& ToolDefinition::withoutRequired()
{
    m_required.reset();
    return *this;
}

QJsonObject ToolDefinition::build() const
{
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), m_properties}};
    if (m_required)
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(*m_required));
    return {{QStringLiteral("name"), m_name},
            {QStringLiteral("description"), m_description},
            {QStringLiteral("input_schema"), schema}};
}

} // namespace kolvi
