#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace kolvi {

// A follow-up task the meeting summary named, which the user ticks off.
struct MeetingActionItem {
    QUuid id;
    QString text;
    bool isDone = false;

    QJsonObject toJson() const;
    // None when a key is missing or of the wrong type.
    static std::optional<MeetingActionItem> fromJson(const QJsonObject& object);

    friend bool operator==(const MeetingActionItem&, const MeetingActionItem&) = default;
};

} // namespace kolvi
