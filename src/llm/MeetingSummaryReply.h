#pragma once

#include <QString>
#include <QStringList>

namespace kolvi {

// The model's summary of one meeting.
struct MeetingSummaryReply {
    QString title = QStringLiteral("Meeting");
    // Summary lines joined with "\n".
    QString summary;
    QStringList actionItems;
    QStringList rememberFacts;

    friend bool operator==(const MeetingSummaryReply&, const MeetingSummaryReply&) = default;
};

} // namespace kolvi
