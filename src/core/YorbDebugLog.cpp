/*
 * Builds log messages on the caller's thread and appends them to the file from one serial queue.
 * Each public call takes the time at once and posts a task; the tasks alone touch the interaction
 * identifier and the file, so neither needs a lock. A line therefore carries the identifier of the
 * last interaction begun before it in queue order. Before each append the file's size is checked,
 * and a file over the limit becomes the older copy.
 */
#include "core/YorbDebugLog.h"

#include "platform/AppPaths.h"
#include "platform/Console.h"
#include "platform/GraphemeText.h"
#include "platform/RecordFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <atomic>

namespace kolvi {

namespace {

// Set by shared() once the log is built, so flushShared() can tell whether there is one without
// making it.
std::atomic<YorbDebugLog*> madeShared = nullptr;

} // namespace

YorbDebugLog& YorbDebugLog::shared()
{
    static YorbDebugLog* const log = [] {
        static YorbDebugLog made(AppPaths::logDir(), Clock::system());
        madeShared = &made;
        return &made;
    }();
    return *log;
}

void YorbDebugLog::flushShared()
{
    if (YorbDebugLog* const log = madeShared)
        log->flush();
}

YorbDebugLog::YorbDebugLog(const QString& folder, Clock& clock)
    : m_clock(clock)
    , m_filePath(folder + QStringLiteral("/yorb-debug.log"))
    , m_rotatedPath(folder + QStringLiteral("/yorb-debug.1.log"))
    , m_writeQueue(std::make_unique<SerialQueue>(QStringLiteral("com.yorb.debuglog")))
{
    // Opening a file doesn't create its folder, so writeLine relies on this having been done.
    RecordFile::ensurePrivateFolder(folder);
    Console::print(QStringLiteral("📒 Kolvi debug log → ") + m_filePath);
}

QString YorbDebugLog::categoryName(Category category)
{
    switch (category) {
    case Category::input:
        return QStringLiteral("input");
    case Category::capture:
        return QStringLiteral("capture");
    case Category::route:
        return QStringLiteral("route");
    case Category::turn:
        return QStringLiteral("turn");
    case Category::tool:
        return QStringLiteral("tool");
    case Category::coord:
        return QStringLiteral("coord");
    case Category::speak:
        return QStringLiteral("speak");
    case Category::voiceState:
        return QStringLiteral("voiceState");
    case Category::mission:
        return QStringLiteral("mission");
    case Category::error:
        return QStringLiteral("error");
    case Category::info:
        return QStringLiteral("info");
    }
    return {};
}

// Line feeds go first, so that a quoted text with several lines stays one entry in the file.
QString YorbDebugLog::prepare(const QString& text, qsizetype limit)
{
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return GraphemeText::truncated(oneLine, limit);
}

void YorbDebugLog::log(Category category, const QString& message)
{
    if (!m_isEnabled)
        return;
    enqueue(m_clock.now(), QStringLiteral("  [") + categoryName(category) + QStringLiteral("] ") + message);
}

void YorbDebugLog::beginInteraction(const QString& transcript)
{
    if (!m_isEnabled)
        return;
    // Taken here and not in the task, so a busy queue doesn't shift the time shown.
    const QDateTime date = m_clock.now();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toLower();
    const QString message =
        QStringLiteral("▶ START transcript=\"") + prepare(transcript, transcriptLimit) + QLatin1Char('"');
    // The identifier changes inside the task, so lines still waiting in the queue keep the
    // previous one. endInteraction doesn't reset it: later lines carry it until the next
    // interaction begins.
    m_writeQueue->post([this, date, id, message] {
        m_currentInteractionID = id;
        writeLine(date, message);
    });
}

void YorbDebugLog::endInteraction(const QString& outcome)
{
    if (!m_isEnabled)
        return;
    enqueue(m_clock.now(), QStringLiteral("■ END ") + outcome);
}

void YorbDebugLog::logSpeech(const QString& raw, const QString& spoken)
{
    log(Category::speak,
        QStringLiteral("raw=\"") + prepare(raw, speechLimit) + QStringLiteral("\" spoken=\"")
            + prepare(spoken, speechLimit) + QLatin1Char('"'));
}

void YorbDebugLog::flush()
{
    m_writeQueue->drain();
}

void YorbDebugLog::enqueue(const QDateTime& date, const QString& message)
{
    m_writeQueue->post([this, date, message] { writeLine(date, message); });
}

void YorbDebugLog::writeLine(const QDateTime& date, const QString& message)
{
    // A categorized line reads like "[14:03:07.125] 3fa9   [turn] text"; the two extra spaces from
    // log() indent it under the START and END lines.
    const QString line = QLatin1Char('[') + date.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("] ")
        + m_currentInteractionID + QLatin1Char(' ') + message + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    // Checked before the append, so a file of exactly 5242880 bytes still takes one more line and
    // moves aside at the next.
    rotateIfNeeded();
    QFile file(m_filePath);
    // Append to an existing file, or start a new one; either failure loses only this line.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // A newly created file gets its permissions from the process's umask, so they are narrowed
    // before the text is written.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(bytes);
}

void YorbDebugLog::rotateIfNeeded()
{
    const QFileInfo info(m_filePath);
    if (!info.exists() || quint64(info.size()) <= maxFileSizeBytes)
        return;
    // QFile::rename doesn't overwrite, so the older copy has to go first. If the rename fails,
    // lines go on into the same file.
    QFile::remove(m_rotatedPath);
    QFile::rename(m_filePath, m_rotatedPath);
}

} // namespace kolvi
