#include "agent/AgentTaskStore.h"

#include "app/core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/RecordFile.h"

#include <QDir>
#include <QJsonArray>

#include <utility>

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
    : m_filePath(filePath), m_clock(clock), m_log(log)
{
    load();
}

void AgentTaskStore::load()
{
    const RecordFile::JsonRead read = RecordFile::readJson(m_filePath);
    if (read.status == RecordFile::Status::Missing)
        return;
    QList<SavedAgentTask> tasks;
    bool readable = read.status == RecordFile::Status::Ok && read.document.isArray();
    for (const QJsonValue& value : read.document.array()) {
        auto task = readable && value.isObject() ? SavedAgentTask::fromJson(value.toObject()) : std::nullopt;
        if (!task) {
            readable = false;
            break;
        }
        tasks.append(std::move(*task));
    }
    if (readable) {
        m_tasks = std::move(tasks);
        return;
    }
    // A file that did not parse has been moved aside already; one that parsed but does not hold
    // tasks is moved here, so the next save cannot overwrite it.
    const QString aside = read.status == RecordFile::Status::Ok ? RecordFile::moveAside(m_filePath) : QString();
    m_log.log(YorbDebugLog::Category::error,
              QStringLiteral("agent tasks unreadable, starting empty; the file is kept aside")
                  + (aside.isEmpty() ? QString() : QStringLiteral(" as ") + aside));
}

bool AgentTaskStore::save()
{
    QJsonArray array;
    for (const SavedAgentTask& task : m_tasks)
        array.append(task.toJson());
    if (RecordFile::writeJson(m_filePath, QJsonDocument(array)))
        return true;
    m_log.log(YorbDebugLog::Category::error, QStringLiteral("agent tasks could not be written"));
    return false;
}

bool AgentTaskStore::saveOrRestore(QList<SavedAgentTask> before)
{
    if (save())
        return true;
    m_tasks = std::move(before);
    return false;
}

void AgentTaskStore::keepLast(QList<ConversationTurn>& history)
{
    if (history.size() > maxHistoryPerTask)
        history.remove(0, history.size() - maxHistoryPerTask);
}

SavedAgentTask AgentTaskStore::recordTask(const QString& title, const QString& summary, QList<ConversationTurn> history)
{
    keepLast(history);
    const QDateTime now = m_clock.now();
    SavedAgentTask task{QUuid::createUuid(), title, summary, now, now, std::move(history)};
    m_tasks.append(task);
    if (m_tasks.size() > maxTasks)
        m_tasks.remove(0, m_tasks.size() - maxTasks);
    save();
    m_log.log(YorbDebugLog::Category::info, QStringLiteral("agent task + \"%1\"").arg(title));
    return task;
}

void AgentTaskStore::appendTurn(const QUuid& taskID, const ConversationTurn& turn, const QString& summary)
{
    const auto found = std::find_if(m_tasks.begin(), m_tasks.end(),
                                    [&taskID](const SavedAgentTask& task) { return task.id == taskID; });
    if (found == m_tasks.end())
        return;
    found->history.append(turn);
    keepLast(found->history);
    found->summary = summary;
    found->updatedAt = m_clock.now();
    const QString title = found->title;
    save();
    m_log.log(YorbDebugLog::Category::info, QStringLiteral("agent task ↻ \"%1\"").arg(title));
}

bool AgentTaskStore::remove(const QUuid& taskID)
{
    QList<SavedAgentTask> before = m_tasks;
    if (m_tasks.removeIf([&taskID](const SavedAgentTask& task) { return task.id == taskID; }) == 0)
        return true;
    if (!saveOrRestore(std::move(before)))
        return false;
    m_log.log(YorbDebugLog::Category::info, QStringLiteral("agent task − removed 1"));
    return true;
}

bool AgentTaskStore::clearAll()
{
    if (m_tasks.isEmpty())
        return true;
    if (!saveOrRestore(std::exchange(m_tasks, {})))
        return false;
    m_log.log(YorbDebugLog::Category::info, QStringLiteral("agent task − cleared all"));
    return true;
}

} // namespace kolvi
