#include "tools/desktop/posix/TreeRemoval.h"

#include "tools/desktop/posix/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <vector>

namespace kolvi {

namespace {

// Folders nested deeper than this are left: no tree a command makes runs the removal out of stack.
constexpr int deepest = 256;

bool removeIn(int parent, const QByteArray& name, int depth)
{
    if (::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR || depth > deepest)
        return false;
    FileDescriptor folder(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        return false;
    std::vector<QByteArray> entries;
    {
        // fdopendir takes the descriptor: a duplicate keeps ours for the removals.
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0)),
                                                          &::closedir);
        while (const dirent* entry = listing ? ::readdir(listing.get()) : nullptr) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries.emplace_back(entry->d_name);
        }
    }
    bool removed = true;
    for (const QByteArray& entry : entries)
        removed = removeIn(folder.get(), entry, depth + 1) && removed;
    return removed && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

bool TreeRemoval::remove(int parent, const QByteArray& name)
{
    return removeIn(parent, name, 0);
}

} // namespace kolvi
