#pragma once

#include "platform/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kolvi {

// Strict reading of a server's JSON reply: a required member must be present with its type, an
// optional one may be absent or null, and a member of the wrong type fails the whole reply. The
// first problem found is kept, worded for the log and for messages that quote it.
class JsonFields {
public:
    static inline const QString domain = QStringLiteral("JsonFields");

    // The body as a JSON object, or a failure that says why it is none.
    static Result<QJsonObject> object(const QByteArray& body);

    explicit JsonFields(QJsonObject object) : m_object(std::move(object)) { }

    QString text(const QString& key);
    std::optional<QString> optionalText(const QString& key);
    bool boolean(const QString& key);
    QJsonArray array(const QString& key);

    // The first problem, if any.
    const std::optional<Error>& error() const { return m_error; }
    bool isValid() const { return !m_error; }

    // An element of an array read as an object.
    static Result<QJsonObject> element(const QJsonValue& value, const QString& arrayKey);

private:
    // The member when present (and not null) with the given type; records the problem otherwise.
    std::optional<QJsonValue> member(const QString& key, QJsonValue::Type type, const char* typeName, bool required);
    void fail(const QString& description);

    QJsonObject m_object;
    std::optional<Error> m_error;
};

} // namespace kolvi
