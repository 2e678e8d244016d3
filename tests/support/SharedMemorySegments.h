#pragma once

#include <QFile>
#include <QList>

#include <unistd.h>

namespace kolvi::test {

// The System V shared-memory segments of this process: those it has mapped, and those it made that
// still exist, marked for removal or not.
struct SharedMemorySegments {
    int mapped = 0;
    int made = 0;

    friend bool operator==(const SharedMemorySegments&, const SharedMemorySegments&) = default;

    // Whether address lies in a System V segment mapped here.
    static bool holds(const void* address)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return false;
        const auto at = reinterpret_cast<quintptr>(address);
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (!line.contains(" /SYSV"))
                continue;
            const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
            if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= at && at < range[1].toULongLong(nullptr, 16))
                return true;
        }
        return false;
    }

    static SharedMemorySegments now()
    {
        SharedMemorySegments segments;
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (maps.open(QIODevice::ReadOnly))
            for (const QByteArray& line : maps.readAll().split('\n'))
                segments.mapped += line.contains(" /SYSV") ? 1 : 0;
        // Columns: key shmid perms size cpid ...
        QFile list(QStringLiteral("/proc/sysvipc/shm"));
        if (list.open(QIODevice::ReadOnly)) {
            const QByteArray self = QByteArray::number(getpid());
            const QList<QByteArray> lines = list.readAll().split('\n');
            for (qsizetype i = 1; i < lines.size(); ++i)
                segments.made += lines[i].simplified().split(' ').value(4) == self ? 1 : 0;
        }
        return segments;
    }
};

} // namespace kolvi::test
