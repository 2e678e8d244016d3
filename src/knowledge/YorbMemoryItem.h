#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace kolvi {

// One remembered fact about the user.
struct YorbMemoryItem {
    QUuid id;
    // Trimmed, on one line.
    QString text;
    // The application the fact belongs to; none for a general fact.
    std::optional<QString> appBundleID;
    QDateTime createdAt;

    QJsonObject toJson() const;
    // None when "id", "text" or "createdAt" is missing or of the wrong type, or "appBundleID" holds
    // something other than text or null.
    static std::optional<YorbMemoryItem> fromJson(const QJsonObject& object);

    friend bool operator==(const YorbMemoryItem&, const YorbMemoryItem&) = default;
};

} // namespace kolvi
