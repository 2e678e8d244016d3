#pragma once

// What the program benches read: medians, and a running process's memory, processor time and
// wakeups from /proc.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

#include <unistd.h>

namespace kolvi::bench {

inline double milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The value of a "Name:   123 kB"-style line of a /proc status file; -1 when absent.
inline long long statusField(const QString& statusPath, const char* name)
{
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resident memory of the process in MB.
inline double residentMegabytes(qint64 pid)
{
    return double(statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS")) / 1024.0;
}

// Processor time the process has used so far (user and system, every thread), in seconds.
inline double processorSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The shared libraries the process has mapped.
inline int mappedLibraries(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> libraries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.indexOf(".so", path) >= 0)
            libraries.insert(line.mid(path));
    }
    return int(libraries.size());
}

// Times each thread of the process was put back to run (context switches, voluntary or not), by
// thread id: each is a wakeup of the processor for it.
inline QHash<QString, long long> threadWakeups(qint64 pid)
{
    QHash<QString, long long> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = tasks + QLatin1Char('/') + task + QStringLiteral("/status");
        threads.insert(task,
                       std::max(0LL, statusField(status, "voluntary_ctxt_switches"))
                           + std::max(0LL, statusField(status, "nonvoluntary_ctxt_switches")));
    }
    return threads;
}

// The wakeups of the process since threadWakeups() gave before. A thread started since counts from
// zero; one that ended meanwhile takes its count along, so it adds nothing rather than subtracting.
inline long long wakeupsSince(const QHash<QString, long long>& before, qint64 pid)
{
    long long total = 0;
    for (auto [thread, count] : threadWakeups(pid).asKeyValueRange())
        total += std::max(0LL, count - before.value(thread, 0));
    return total;
}

} // namespace kolvi::bench
