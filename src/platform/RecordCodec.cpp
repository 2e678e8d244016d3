#include "platform/RecordCodec.h"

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
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    const auto msecs = qint64(std::llround(value.toDouble() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(referenceDate().toMSecsSinceEpoch() + msecs, QTimeZone::utc()).toLocalTime();
}

QString RecordCodec::encodeUuid(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> RecordCodec::decodeUuid(const QJsonValue& value)
{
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
