/*
 * Hands each edit to one RecordList and turns the outcome into a signal and a bool. Removing,
 * clearing and ticking go through note(), which signals only a saved change, while add() signals
 * regardless of its write.
 */
#include "meetings/YorbMeetingStore.h"

#include "core/YorbDebugLog.h"
#include "platform/AppPaths.h"

#include <QDir>

namespace kolvi {

YorbMeetingStore& YorbMeetingStore::shared()
{
    static YorbMeetingStore store(AppPaths::dataDir(), YorbDebugLog::shared());
    return store;
}

YorbMeetingStore::YorbMeetingStore(const QString& folder, YorbDebugLog& log, QObject* parent)
    : QObject(parent)
    , m_meetings(QDir(folder).filePath(fileName), QStringLiteral("meetings"), {maxMeetings, maxFileBytes}, log)
{
}

bool YorbMeetingStore::note(Records::Outcome outcome)
{
    // Succeeding and saving differ: an edit that found nothing to change is no failure, yet
    // readers need no fresh copy.
    if (outcome == Records::Outcome::saved)
        emit meetingsChanged();
    return Records::succeeded(outcome);
}

void YorbMeetingStore::add(const SavedMeeting& meeting)
{
    // A meeting is not lost for a failed write: it stays for the next save to take along.
    m_meetings.append(
        meeting, maxMeetings,
        QStringLiteral("meeting + \"%1\" (%2 segments)").arg(meeting.title, QString::number(meeting.segments.size())),
        Records::OnFailure::keep);
    // Emitted without looking at the outcome, because a meeting whose write failed is in the list
    // all the same.
    emit meetingsChanged();
}

bool YorbMeetingStore::remove(const QUuid& meetingID)
{
    return note(m_meetings.remove(meetingID, QStringLiteral("meeting − removed 1")));
}

bool YorbMeetingStore::clear()
{
    return note(m_meetings.clear(QStringLiteral("meeting − cleared all")));
}

bool YorbMeetingStore::setActionItemDone(const QUuid& meetingID, const QUuid& itemID, bool isDone)
{
    // The edit works on the list in place and returns nullopt for "nothing changed". Both lookups
    // come before the assignment, so an unknown id leaves the list untouched.
    return note(m_meetings.change([&](QList<SavedMeeting>& meetings) -> std::optional<QString> {
        SavedMeeting* meeting = recordWithId(meetings, meetingID);
        if (!meeting || !meeting->actionItems)
            return std::nullopt;
        MeetingActionItem* item = recordWithId(*meeting->actionItems, itemID);
        if (!item)
            return std::nullopt;
        item->isDone = isDone;
        return QString();
    }));
}

} // namespace kolvi
