#pragma once

#include "app/core/RecordStoreFile.h"
#include "meetings/SavedMeeting.h"

#include <QList>

namespace kolvi {

class YorbDebugLog;

// The saved meetings, oldest first, in "meetings.json" of its folder: the meeting flow adds one for
// each stopped meeting, the meetings page ticks action items, deletes and clears. Readers copy
// meetings() after each operation; nothing is announced. Main thread only.
class YorbMeetingStore {
public:
    // How many meetings remain after an addition.
    static constexpr qsizetype maxMeetings = 25;
    static inline const QString fileName = QStringLiteral("meetings.json");

    // The program's meetings in its data folder, made on first use.
    static YorbMeetingStore& shared();

    // Reads folder/meetings.json once, all of it: the limit applies from the next addition.
    YorbMeetingStore(const QString& folder, YorbDebugLog& log);

    const QList<SavedMeeting>& meetings() const { return m_meetings; }
    QString filePath() const { return m_file.filePath(); }

    // Appends the meeting; the oldest go until maxMeetings remain.
    void add(const SavedMeeting& meeting);
    void remove(const QUuid& meetingID);
    void clear();
    // Ticks an item of the first meeting with that id; a meeting without an action-item list, or
    // an unknown id, changes nothing.
    void setActionItemDone(const QUuid& meetingID, const QUuid& itemID, bool isDone);

private:
    void save(const QString& successLine);

    RecordStoreFile m_file;
    QList<SavedMeeting> m_meetings;
};

} // namespace kolvi
