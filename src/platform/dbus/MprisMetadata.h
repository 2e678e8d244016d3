#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kolvi {

// The MPRIS "Metadata" of the current track, read leniently: a member that is absent or of another
// type stays empty.
struct MprisMetadata {
    QString trackId; // "mpris:trackid"
    QString title; // "xesam:title"
    QStringList artists; // "xesam:artist"
    QString album; // "xesam:album"
    QString artUrl; // "mpris:artUrl"
    std::optional<qint64> lengthMicroseconds; // "mpris:length"

    static MprisMetadata fromMap(const QVariantMap& map);

    friend bool operator==(const MprisMetadata&, const MprisMetadata&) = default;
};

} // namespace kolvi
