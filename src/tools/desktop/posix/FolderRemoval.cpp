#include "tools/desktop/posix/FolderRemoval.h"

#include "tools/desktop/posix/FileDescriptor.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace kolvi {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isDenied()
{
    return errno == EACCES || errno == EPERM;
}

// A folder of parent by its name, never through a link; one that can't be entered is first made
// enterable by its owner, through its entry.
FileDescriptor openFolder(int parent, const QByteArray& name)
{
    FileDescriptor folder(::openat(parent, name.constData(), folderFlags));
    if (!folder.isOpen() && errno == EACCES && ::fchmodat(parent, name.constData(), S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        folder = FileDescriptor(::openat(parent, name.constData(), folderFlags));
    return folder;
}

// Removes one entry of folder as itself; a folder made unwritable is made writable by its owner
// first. What is gone already counts as removed.
bool removeEntry(int folder, const QByteArray& name, int flags)
{
    if (::unlinkat(folder, name.constData(), flags) == 0 || errno == ENOENT)
        return true;
    if (!isDenied() || ::fchmod(folder, S_IRWXU) != 0)
        return false;
    return ::unlinkat(folder, name.constData(), flags) == 0 || errno == ENOENT;
}

// Removes what folder holds but its folders that still hold something: the name of the first of
// those, to be emptied first; nothing once the folder is empty or holds only what can't go, which
// whole then says.
std::optional<QByteArray> clear(int folder, bool& whole)
{
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(listed < 0 ? nullptr : ::fdopendir(listed), &::closedir);
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        whole = false;
        return std::nullopt;
    }
    // The copy shares where the last listing of this folder stopped.
    ::rewinddir(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info { };
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = whole && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            whole = removeEntry(folder, name, 0) && whole;
            continue;
        }
        if (removeEntry(folder, name, AT_REMOVEDIR))
            continue;
        if (errno == ENOTEMPTY || errno == EEXIST)
            return name;
        whole = false;
    }
    return std::nullopt;
}

} // namespace

bool FolderRemoval::remove(const QString& path)
{
    const QFileInfo top(QDir::cleanPath(path));
    FileDescriptor parent(::open(QFile::encodeName(top.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen())
        return errno == ENOENT;
    // The names of the folders from the top down to the one being emptied.
    QByteArrayList names{QFile::encodeName(top.fileName())};
    FileDescriptor current = openFolder(parent.get(), names.last());
    if (!current.isOpen()) {
        // No folder there: a link or a file goes as itself.
        const bool isOther = errno == ENOTDIR || errno == ELOOP;
        return errno == ENOENT || (isOther && removeEntry(parent.get(), names.last(), 0));
    }
    bool whole = true;
    for (;;) {
        if (const std::optional<QByteArray> deeper = clear(current.get(), whole)) {
            FileDescriptor inner = openFolder(current.get(), *deeper);
            if (!inner.isOpen())
                return false;
            names.append(*deeper);
            current = std::move(inner);
            continue;
        }
        const QByteArray emptied = names.takeLast();
        if (names.isEmpty()) {
            current = FileDescriptor();
            return removeEntry(parent.get(), emptied, AT_REMOVEDIR) && whole;
        }
        FileDescriptor above(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        current = FileDescriptor();
        if (!above.isOpen() || !removeEntry(above.get(), emptied, AT_REMOVEDIR))
            return false;
        current = std::move(above);
    }
}

} // namespace kolvi
