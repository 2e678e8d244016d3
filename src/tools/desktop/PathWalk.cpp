/*
 * Resolves an absolute path with a stack of opened folders and a queue of parts still to follow. A
 * part taken from the queue is dropped, pops the stack, opens a folder onto it or, for a link,
 * puts its target's parts at the front of the queue. The walk stops at the last entry, at the
 * first missing part or with an errno value. The deepest folder's descriptor then moves into the
 * result, and resolved() joins the folder names and what is left.
 */
#include "tools/desktop/PathWalk.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace kolvi {

namespace {

// As many links as the kernel follows in one path.
constexpr int mostLinks = 40;

QStringList partsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

struct Folder {
    FileDescriptor descriptor;
    QString name;
};

} // namespace

std::variant<PathWalk, int> PathWalk::walk(const QString& absolutePath)
{
    std::vector<Folder> folders;
    folders.push_back({FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), QString()});
    if (!folders.back().descriptor.isOpen())
        return errno;
    QStringList queue = partsOf(absolutePath);
    int links = 0;
    PathWalk found;
    while (!queue.isEmpty()) {
        const QString part = queue.takeFirst();
        if (part == u".")
            continue;
        // At the root there is nothing to pop, so /../a means /a. The stack holds only folders
        // already resolved, so popping goes to the true parent also after a link.
        if (part == u"..") {
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        const int at = folders.back().descriptor.get();
        const QByteArray name = QFile::encodeName(part);
        struct stat info { };
        if (::fstatat(at, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return errno;
            // The kernel follows no ".." through a folder that isn't there.
            if (queue.contains(QStringLiteral("..")))
                return ENOENT;
            found.m_rest = QStringList{part} + queue;
            found.m_rest.removeAll(QStringLiteral("."));
            break;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > mostLinks)
                return ELOOP;
            std::vector<char> target(std::size_t(info.st_size > 0 ? info.st_size : 4095) + 1);
            const ssize_t length = ::readlinkat(at, name.constData(), target.data(), target.size());
            if (length < 0)
                return errno;
            const QString leadsTo = QFile::decodeName(QByteArray(target.data(), length));
            if (leadsTo.startsWith(u'/'))
                folders.resize(1);
            // The target's parts go before those left: for /a/l/x with l leading to ../b, the
            // queue becomes .., b, x while /a is on top, and the walk ends at /b/x.
            queue = partsOf(leadsTo) + queue;
            continue;
        }
        if (queue.isEmpty()) {
            found.m_rest = {part};
            found.m_exists = true;
            break;
        }
        // An entry swapped for a link since fstatat makes this open fail instead of being
        // followed.
        FileDescriptor next(::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen())
            return errno;
        folders.push_back({std::move(next), part});
    }
    // A path that ends in a folder names the folder itself.
    if (found.m_rest.isEmpty())
        found.m_exists = true;
    for (std::size_t i = 1; i < folders.size(); ++i)
        found.m_folderPath += QLatin1Char('/') + folders[i].name;
    found.m_folder = std::move(folders.back().descriptor);
    return found;
}

QString PathWalk::resolved() const
{
    if (m_rest.isEmpty())
        return m_folderPath.isEmpty() ? QStringLiteral("/") : m_folderPath;
    return m_folderPath + QLatin1Char('/') + m_rest.join(QLatin1Char('/'));
}

} // namespace kolvi
