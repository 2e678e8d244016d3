/*
 * Keeps the saved tasks in one file-backed record list and stamps their times from the given
 * clock. New tasks are appended and follow-ups edited in place; both go through keepLast before
 * the write, and both hold on to the change in memory if that write fails.
 */
#include "agent/AgentTaskStore.h"

#include "core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

#include <QDir>

namespace kolvi {

AgentTaskStore& AgentTaskStore::shared()
{
    static AgentTaskStore store(defaultFilePath(), Clock::system(), YorbDebugLog::shared());
    return store;
}

QString AgentTaskStore::defaultFilePath()
{
    return QDir(AppPaths::dataDir()).filePath(QStringLiteral("agent-tasks.json"));
}

AgentTaskStore::AgentTaskStore(const QString& filePath, Clock& clock, YorbDebugLog& log)
    : m_clock(clock)
    , m_tasks(filePath, QStringLiteral("agent tasks"), {maxTasks, maxFileBytes}, log)
{
}

void AgentTaskStore::keepLast(QList<ConversationTurn>& history)
{
    // With a cap of 6 and 8 exchanges, the first 2 are removed and the newest 6 stay in order.
    if (history.size() > maxHistoryPerTask)
        history.remove(0, history.size() - maxHistoryPerTask);
}

SavedAgentTask AgentTaskStore::recordTask(const QString& title, const QString& summary, QList<ConversationTurn> history)
{
    keepLast(history);
    // One reading serves both dates, so a new task starts with createdAt equal to updatedAt.
    const QDateTime now = m_clock.now();
    SavedAgentTask task{QUuid::createUuid(), title, summary, now, now, std::move(history)};
    m_tasks.append(task, maxTasks, QStringLiteral("agent task + \"%1\"").arg(title), Records::OnFailure::keep);
    return task;
}

void AgentTaskStore::appendTurn(const QUuid& taskID, const ConversationTurn& turn, const QString& summary)
{
    m_tasks.change(
        [&](QList<SavedAgentTask>& tasks) -> std::optional<QString> {
            SavedAgentTask* task = recordWithId(tasks, taskID);
            if (!task)
                return std::nullopt;
            task->history.append(turn);
            // Trimming after the append makes room by dropping the oldest exchange, so the new
            // turn itself is kept.
            keepLast(task->history);
            task->summary = summary;
            task->updatedAt = m_clock.now();
            return QStringLiteral("agent task ↻ \"%1\"").arg(task->title);
        },
        Records::OnFailure::keep);
}

bool AgentTaskStore::remove(const QUuid& taskID)
{
    return Records::succeeded(m_tasks.remove(taskID, QStringLiteral("agent task − removed 1")));
}

bool AgentTaskStore::clearAll()
{
    return Records::succeeded(m_tasks.clear(QStringLiteral("agent task − cleared all")));
}

} // namespace kolvi
