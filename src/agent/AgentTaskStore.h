#pragma once

#include "agent/SavedAgentTask.h"
#include "core/RecordList.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace kolvi {

class Clock;
class YorbDebugLog;

// The saved task history in "agent-tasks.json": at most maxTasks tasks of at most maxHistoryPerTask
// exchanges, oldest first. Read once at creation, rewritten whole (atomically, owner-only) after
// every change. A file that cannot be read is moved aside and kept, never overwritten. A task that
// was recorded or continued stays for the next write when its own one fails. Main thread only.
class AgentTaskStore {
public:
    static constexpr qsizetype maxTasks = 40;
    static constexpr qsizetype maxHistoryPerTask = 6;
    // A task is its title, summary and exchanges, each at most a spoken request and one reply the
    // model's token limit keeps well under 128 KiB.
    static constexpr qint64 maxFileBytes = maxTasks * (maxHistoryPerTask + 2) * 128 * 1024;

    // The program's store in the data folder, created and loaded on first use.
    static AgentTaskStore& shared();
    static QString defaultFilePath();

    AgentTaskStore(const QString& filePath, Clock& clock, YorbDebugLog& log);

    const QList<SavedAgentTask>& tasks() const { return m_tasks.records(); }
    QString filePath() const { return m_tasks.filePath(); }

    // Records a new task with the last maxHistoryPerTask exchanges of history; the oldest tasks
    // beyond maxTasks are dropped.
    SavedAgentTask recordTask(const QString& title, const QString& summary, QList<ConversationTurn> history);
    // Continues a saved task in place; an id that is not stored changes nothing.
    void appendTurn(const QUuid& taskID, const ConversationTurn& turn, const QString& summary);
    // Removing and clearing keep the tasks as they were when the file can't be rewritten, so what the
    // user sees gone is gone for good; false then.
    bool remove(const QUuid& taskID);
    bool clearAll();

private:
    using Records = RecordList<SavedAgentTask>;

    static void keepLast(QList<ConversationTurn>& history);

    Clock& m_clock;
    Records m_tasks;
};

} // namespace kolvi
