#include "meetings/YorbMeetingStore.h"

#include "app/core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/RecordCodec.h"

#include <QDir>
#include <algorithm>

namespace kolvi {

YorbMeetingStore& YorbMeetingStore::shared()
{
    static YorbMeetingStore store(AppPaths::dataDir(), YorbDebugLog::shared());
    return store;
}

YorbMeetingStore::YorbMeetingStore(const QString& folder, YorbDebugLog& log)
    : m_file(QDir(folder).filePath(fileName), QStringLiteral("meetings"), log)
{
    m_meetings =
        m_file.read([](const QJsonDocument& document) { return RecordCodec::decodeList<SavedMeeting>(document); })
            .value_or(QList<SavedMeeting>());
}

void YorbMeetingStore::save(const QString& successLine)
{
    m_file.write(QJsonDocument(RecordCodec::encodeList(m_meetings)), successLine);
}

void YorbMeetingStore::add(const SavedMeeting& meeting)
{
    m_meetings.append(meeting);
    if (m_meetings.size() > maxMeetings)
        m_meetings.remove(0, m_meetings.size() - maxMeetings);
    save(QStringLiteral("meeting + \"%1\" (%2 segments)").arg(meeting.title, QString::number(meeting.segments.size())));
}

void YorbMeetingStore::remove(const QUuid& meetingID)
{
    if (m_meetings.removeIf([&meetingID](const SavedMeeting& meeting) { return meeting.id == meetingID; }) == 0)
        return;
    save(QStringLiteral("meeting − removed 1"));
}

void YorbMeetingStore::clear()
{
    if (m_meetings.isEmpty())
        return;
    m_meetings.clear();
    save(QStringLiteral("meeting − cleared all"));
}

void YorbMeetingStore::setActionItemDone(const QUuid& meetingID, const QUuid& itemID, bool isDone)
{
    const auto meeting = std::find_if(m_meetings.begin(), m_meetings.end(),
                                      [&meetingID](const SavedMeeting& saved) { return saved.id == meetingID; });
    if (meeting == m_meetings.end() || !meeting->actionItems)
        return;
    QList<MeetingActionItem>& items = *meeting->actionItems;
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&itemID](const MeetingActionItem& candidate) { return candidate.id == itemID; });
    if (item == items.end())
        return;
    item->isDone = isDone;
    save({});
}

} // namespace kolvi
