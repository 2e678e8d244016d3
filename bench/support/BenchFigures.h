#pragma once

// What the program benches read: medians, and a running process's memory (and where it lies),
// processor time and wakeups from /proc.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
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

// Where a process's resident memory lies, in MB, from /proc/PID/smaps; the shares add up to the
// resident total.
struct MemoryShares {
    double recogniser = 0; // the speech model's files and the libraries the decoder brings
    double mappedFiles = 0; // every other file: libraries, fonts, locale data
    double heap = 0; // the main thread's allocations ("[heap]")
    double arenas = 0; // other threads' allocations: malloc's per-thread arenas
    double captureSegments = 0; // System V segments shared with the X server for screen reads
    double otherAnonymous = 0; // stacks, blocks too big for an arena, the sound server's segments

    double total() const { return recogniser + mappedFiles + heap + arenas + captureSegments + otherAnonymous; }
};

inline MemoryShares memoryShares(qint64 pid)
{
    // malloc places each thread arena's heap on a boundary of its largest size (64 MB on 64-bit):
    // nothing else that is anonymous lands there but by chance.
    constexpr unsigned long long arenaAlignment = 64ULL << 20;
    static const QRegularExpression recogniserFile(
        QStringLiteral("^/usr/share/pocketsphinx/|/lib(pocketsphinx|sphinxbase|blas|lapack|gfortran|quadmath)[^/]*$"));
    MemoryShares shares;
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return shares;
    double* share = nullptr;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const bool isMapping = dash > 0 && line.indexOf(' ') > dash && !line.endsWith(" kB");
        if (isMapping) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QString path = fields.size() > 5 ? QString::fromLocal8Bit(fields.mid(5).join(' ')) : QString();
            const unsigned long long start = line.left(dash).toULongLong(nullptr, 16);
            if (path.startsWith(QLatin1String("/SYSV")))
                share = &shares.captureSegments;
            else if (path == QLatin1String("[heap]"))
                share = &shares.heap;
            else if (path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("/memfd:")))
                share = path.contains(recogniserFile) ? &shares.recogniser : &shares.mappedFiles;
            else if (path.isEmpty() && start % arenaAlignment == 0)
                share = &shares.arenas;
            else
                share = &shares.otherAnonymous;
        } else if (share && line.startsWith("Rss:")) {
            *share += line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return shares;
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
