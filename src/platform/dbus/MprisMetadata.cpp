#include "platform/dbus/MprisMetadata.h"

#include <QDBusObjectPath>

namespace kolvi {

namespace {

QString text(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// A list of names; some players send a single string instead.
QStringList names(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    return {};
}

std::optional<qint64> microseconds(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

MprisMetadata MprisMetadata::fromMap(const QVariantMap& map)
{
    MprisMetadata metadata;
    metadata.trackId = text(map.value(QStringLiteral("mpris:trackid")));
    metadata.title = text(map.value(QStringLiteral("xesam:title")));
    metadata.artists = names(map.value(QStringLiteral("xesam:artist")));
    metadata.album = text(map.value(QStringLiteral("xesam:album")));
    metadata.artUrl = text(map.value(QStringLiteral("mpris:artUrl")));
    metadata.lengthMicroseconds = microseconds(map.value(QStringLiteral("mpris:length")));
    return metadata;
}

} // namespace kolvi
