#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace kolvi {

// The piece of unfinished work the model last named, to be picked up again later.
struct YorbLastActivity {
    // Trimmed.
    QString summary;
    // The application in front when it was recorded; kept, read by nothing yet.
    std::optional<QString> appBundleID;
    QDateTime recordedAt;

    QJsonObject toJson() const;
    // None when "summary" or "recordedAt" is missing or of the wrong type, or "appBundleID" holds
    // something other than text or null.
    static std::optional<YorbLastActivity> fromJson(const QJsonObject& object);

    friend bool operator==(const YorbLastActivity&, const YorbLastActivity&) = default;
};

} // namespace kolvi
