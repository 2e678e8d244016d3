#pragma once

#include "core/RecordList.h"
#include "meetings/SavedMeeting.h"

#include <QList>
#include <QObject>

namespace kolvi {

class YorbDebugLog;

// The saved meetings, oldest first, in "meetings.json" of its folder: the meeting flow adds one for
// each stopped meeting, the meetings page ticks action items, deletes and clears. Readers copy
// meetings() and take a fresh copy at each meetingsChanged. A change the file can't take is
// undone, so what readers see is what the file holds. Main thread only.
class YorbMeetingStore : public QObject {
    Q_OBJECT
public:
    // How many meetings remain after an addition.
    static constexpr qsizetype maxMeetings = 25;
    // 2 MiB holds the transcript of a whole working day of talk, segment by segment.
    static constexpr qint64 maxFileBytes = maxMeetings * 2 * 1024 * 1024;
    static inline const QString fileName = QStringLiteral("meetings.json");

    // The program's meetings in its data folder, made on first use.
    static YorbMeetingStore& shared();

    // Reads folder/meetings.json once, all of it: the limit applies from the next addition.
    YorbMeetingStore(const QString& folder, YorbDebugLog& log, QObject* parent = nullptr);

    const QList<SavedMeeting>& meetings() const { return m_meetings.records(); }
    QString filePath() const { return m_meetings.filePath(); }

    // Appends the meeting; the oldest go until maxMeetings remain.
    void add(const SavedMeeting& meeting);
    // Removing, clearing and ticking are false when the file couldn't be rewritten: the meetings are
    // then as they were. Nothing to change is no failure.
    bool remove(const QUuid& meetingID);
    bool clear();
    // Ticks an item of the first meeting with that id; a meeting without an action-item list, or
    // an unknown id, changes nothing.
    bool setActionItemDone(const QUuid& meetingID, const QUuid& itemID, bool isDone);

signals:
    // After every change that was saved, the meeting flow's additions included.
    void meetingsChanged();

private:
    using Records = RecordList<SavedMeeting>;

    // Tells the readers of a saved change.
    bool note(Records::Outcome outcome);

    Records m_meetings;
};

} // namespace kolvi
