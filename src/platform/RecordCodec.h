#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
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
};

} // namespace kolvi
