#pragma once

#include "meetings/MeetingSpeaker.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace kolvi {

// One attributed piece of a meeting's transcript.
struct MeetingSegment {
    QUuid id;
    MeetingSpeaker speaker = MeetingSpeaker::you;
    // The recognized words.
    QString text;
    // Seconds from the meeting's start to the moment the segment was made.
    double offset = 0;

    QJsonObject toJson() const;
    // None when a key is missing or of the wrong type, or the speaker is neither "you" nor "others".
    static std::optional<MeetingSegment> fromJson(const QJsonObject& object);

    friend bool operator==(const MeetingSegment&, const MeetingSegment&) = default;
};

} // namespace kolvi
