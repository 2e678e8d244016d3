#pragma once

#include "meetings/MeetingSpeaker.h"

#include <QString>
#include <QUuid>

namespace kolvi {

// One attributed piece of a meeting's transcript.
struct MeetingSegment {
    QUuid id;
    MeetingSpeaker speaker = MeetingSpeaker::you;
    QString text;
    // Seconds from the meeting's start to the moment the segment was made.
    double offset = 0;

    friend bool operator==(const MeetingSegment&, const MeetingSegment&) = default;
};

} // namespace kolvi
