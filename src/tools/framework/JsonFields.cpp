#include "tools/framework/JsonFields.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace kolvi {

Result<QJsonObject> JsonFields::object(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result<QJsonObject>::failure(
            Error::plain(domain, 1, QStringLiteral("The reply is not valid JSON (%1).").arg(parseError.errorString())));
    if (!document.isObject())
        return Result<QJsonObject>::failure(Error::plain(domain, 2, QStringLiteral("The reply is not a JSON object.")));
    return Result<QJsonObject>::success(document.object());
}

Result<QJsonObject> JsonFields::element(const QJsonValue& value, const QString& arrayKey)
{
    if (!value.isObject())
        return Result<QJsonObject>::failure(
            Error::plain(domain, 3, QStringLiteral("An element of \"%1\" is not a JSON object.").arg(arrayKey)));
    return Result<QJsonObject>::success(value.toObject());
}

QString JsonFields::text(const QString& key)
{
    return member(key, QJsonValue::String, "a text", true).value_or(QJsonValue()).toString();
}

std::optional<QString> JsonFields::optionalText(const QString& key)
{
    const std::optional<QJsonValue> value = member(key, QJsonValue::String, "a text", false);
    if (!value)
        return std::nullopt;
    return value->toString();
}

bool JsonFields::boolean(const QString& key)
{
    return member(key, QJsonValue::Bool, "true or false", true).value_or(QJsonValue()).toBool();
}

QJsonArray JsonFields::array(const QString& key)
{
    return member(key, QJsonValue::Array, "an array", true).value_or(QJsonValue()).toArray();
}

std::optional<QJsonValue> JsonFields::member(const QString& key, QJsonValue::Type type, const char* typeName,
                                             bool required)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(QStringLiteral("The member \"%1\" is missing.").arg(key));
        return std::nullopt;
    }
    if (value.type() != type) {
        fail(QStringLiteral("The member \"%1\" is not %2.").arg(key, QLatin1String(typeName)));
        return std::nullopt;
    }
    return value;
}

void JsonFields::fail(const QString& description)
{
    if (!m_error)
        m_error = Error::plain(domain, 4, description);
}

} // namespace kolvi
