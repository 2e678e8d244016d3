#pragma once

// What the program benches read: medians, and a running process's memory, processor time and
// wakeups from /proc.

#include <QDir>
#include <QFile>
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

// Times any thread of the process was put back to run (context switches, voluntary or not):
// each is a wakeup of the processor for it.
inline long long wakeups(qint64 pid)
{
    long long total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = tasks + QLatin1Char('/') + task + QStringLiteral("/status");
        total += std::max(0LL, statusField(status, "voluntary_ctxt_switches"))
            + std::max(0LL, statusField(status, "nonvoluntary_ctxt_switches"));
    }
    return total;
}

} // namespace kolvi::bench
