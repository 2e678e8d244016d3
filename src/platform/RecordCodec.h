#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <optional>

namespace kolvi {

// The encoding rules shared by every record file: dates as seconds since 1 January 2001 (UTC) as a
// JSON number, identifiers as upper-case UUID strings, binary data as base64 text.
class RecordCodec {
public:
    static QJsonValue encodeDate(const QDateTime& date);
    static std::optional<QDateTime> decodeDate(const QJsonValue& value);

    static QString encodeUuid(const QUuid& id);
    static std::optional<QUuid> decodeUuid(const QJsonValue& value);

    static QString encodeData(const QByteArray& data);
    static std::optional<QByteArray> decodeData(const QJsonValue& value);

    // The reference date the encoded numbers count from.
    static QDateTime referenceDate();

    // An optional key holds nothing (absent or null) or a value of the given type.
    static bool isAbsentOr(const QJsonValue& value, QJsonValue::Type type);
    // The text of an optional key; none when it holds no text.
    static std::optional<QString> optionalString(const QJsonValue& value);

    // Records in a JSON array, each written by T::toJson and read by T::fromJson. Reading gives none
    // when the value is no array or any element is not a readable record: one bad record makes
    // the whole list unreadable.
    template <typename T> static QJsonArray encodeList(const QList<T>& records)
    {
        QJsonArray array;
        for (const T& record : records)
            array.append(record.toJson());
        return array;
    }
    template <typename T> static std::optional<QList<T>> decodeList(const QJsonValue& value)
    {
        if (!value.isArray())
            return std::nullopt;
        QList<T> records;
        for (const auto& element : value.toArray()) {
            std::optional<T> record = element.isObject() ? T::fromJson(element.toObject()) : std::nullopt;
            if (!record)
                return std::nullopt;
            records.append(std::move(*record));
        }
        return records;
    }
    template <typename T> static std::optional<QList<T>> decodeList(const QJsonDocument& document)
    {
        return document.isArray() ? decodeList<T>(QJsonValue(document.array())) : std::nullopt;
    }
};

} // namespace kolvi
