#pragma once

#include "meetings/MeetingActionItem.h"
#include "meetings/MeetingSegment.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kolvi {

// One finished meeting: what the model made of it and what was said.
struct SavedMeeting {
    QUuid id;
    // "Meeting" when the model gave none.
    QString title;
    // Empty when the model gave none.
    QString summary;
    // In the order the summary named them. A meeting stored without the list has none at all,
    // which is not the same as an empty list: its items can't be ticked.
    std::optional<QList<MeetingActionItem>> actionItems;
    QDateTime startedAt;
    QDateTime endedAt;
    // Ascending by offset.
    QList<MeetingSegment> segments;

    QJsonObject toJson() const;
    // None when a required key is missing or of the wrong type, or an action item or segment is
    // unreadable.
    static std::optional<SavedMeeting> fromJson(const QJsonObject& object);

    friend bool operator==(const SavedMeeting&, const SavedMeeting&) = default;
};

} // namespace kolvi
