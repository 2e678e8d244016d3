#include "meetings/YorbMeetingStore.h"

#include "app/core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/RecordCodec.h"

#include <QDir>
#include <algorithm>
#include <utility>

namespace kolvi {

YorbMeetingStore& YorbMeetingStore::shared()
{
    static YorbMeetingStore store(AppPaths::dataDir(), YorbDebugLog::shared());
    return store;
}

YorbMeetingStore::YorbMeetingStore(const QString& folder, YorbDebugLog& log, QObject* parent)
    : QObject(parent)
    , m_file(QDir(folder).filePath(fileName), QStringLiteral("meetings"), log)
{
    m_meetings =
        m_file.read([](const QJsonDocument& document) { return RecordCodec::decodeList<SavedMeeting>(document); })
            .value_or(QList<SavedMeeting>());
}

bool YorbMeetingStore::save(const QString& successLine)
{
    return m_file.write(QJsonDocument(RecordCodec::encodeList(m_meetings)), successLine);
}

bool YorbMeetingStore::saveOrRestore(QList<SavedMeeting> before, const QString& successLine)
{
    if (!save(successLine)) {
        m_meetings = std::move(before);
        return false;
    }
    emit meetingsChanged();
    return true;
}

void YorbMeetingStore::add(const SavedMeeting& meeting)
{
    m_meetings.append(meeting);
    if (m_meetings.size() > maxMeetings)
        m_meetings.remove(0, m_meetings.size() - maxMeetings);
    // A meeting is not lost for a failed write: it stays for the next save to take along.
    save(QStringLiteral("meeting + \"%1\" (%2 segments)").arg(meeting.title, QString::number(meeting.segments.size())));
    emit meetingsChanged();
}

bool YorbMeetingStore::remove(const QUuid& meetingID)
{
    QList<SavedMeeting> before = m_meetings;
    if (m_meetings.removeIf([&meetingID](const SavedMeeting& meeting) { return meeting.id == meetingID; }) == 0)
        return true;
    return saveOrRestore(std::move(before), QStringLiteral("meeting − removed 1"));
}

bool YorbMeetingStore::clear()
{
    if (m_meetings.isEmpty())
        return true;
    return saveOrRestore(std::exchange(m_meetings, {}), QStringLiteral("meeting − cleared all"));
}

bool YorbMeetingStore::setActionItemDone(const QUuid& meetingID, const QUuid& itemID, bool isDone)
{
    // Taken before the iterators below detach the list, so it keeps the old state.
    QList<SavedMeeting> before = m_meetings;
    const auto meeting = std::find_if(m_meetings.begin(), m_meetings.end(),
                                      [&meetingID](const SavedMeeting& saved) { return saved.id == meetingID; });
    if (meeting == m_meetings.end() || !meeting->actionItems)
        return true;
    QList<MeetingActionItem>& items = *meeting->actionItems;
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&itemID](const MeetingActionItem& candidate) { return candidate.id == itemID; });
    if (item == items.end())
        return true;
    item->isDone = isDone;
    return saveOrRestore(std::move(before), {});
}

} // namespace kolvi
