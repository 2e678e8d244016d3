/*
 * Turns dates, UUIDs and byte arrays into JSON values and back. Decoders answer a wrong type or
 * malformed text with nullopt, so callers can tell bad input from real data. Nothing is stored
 * between calls.
 */
#include "platform/RecordCodec.h"

#include "platform/JsonInteger.h"

#include <QTimeZone>
#include <cmath>

namespace kolvi {

QDateTime RecordCodec::referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QJsonValue RecordCodec::encodeDate(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - referenceDate().toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> RecordCodec::decodeDate(const QJsonValue& value)
{
    // The years 1 to 9999, in milliseconds from the reference date: beyond them a date is no date
    // the program wrote, and far beyond them the sum below would overflow.
    constexpr qint64 referenceSeconds = 978'307'200;
    constexpr qint64 earliest = (-62'135'596'800 - referenceSeconds) * 1000;
    constexpr qint64 latest = (253'402'300'799 - referenceSeconds) * 1000 + 999;
    if (!value.isDouble())
        return std::nullopt;
    // A decimal fraction of a second may land just beside a whole millisecond once multiplied, so
    // it is rounded first; 1.5 becomes 1500.
    const std::optional<qint64> msecs =
        JsonInteger::fromDouble(std::round(value.toDouble() * 1000.0), earliest, latest);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(referenceDate().toMSecsSinceEpoch() + *msecs, QTimeZone::utc()).toLocalTime();
}

QString RecordCodec::encodeUuid(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> RecordCodec::decodeUuid(const QJsonValue& value)
{
    // A value that is no string reads as empty text and parses to the null UUID, so wrong type and
    // malformed text fail the same check below.
    const QUuid id = QUuid::fromString(value.toString());
    if (id.isNull())
        return std::nullopt;
    return id;
}

QString RecordCodec::encodeData(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> RecordCodec::decodeData(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    // Without the abort option, Qt would skip invalid characters and return altered bytes. Empty
    // text is valid and gives an empty array.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool RecordCodec::isAbsentOr(const QJsonValue& value, QJsonValue::Type type)
{
    return value.isUndefined() || value.isNull() || value.type() == type;
}

std::optional<QString> RecordCodec::optionalString(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace kolvi
