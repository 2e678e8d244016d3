#pragma once

#include <QString>
#include <sys/stat.h>

namespace kolvi::test {

// The permission bits of path (for example 0600), or -1 when it can't be read.
inline int fileMode(const QString& path)
{
    struct stat info { };
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace kolvi::test
