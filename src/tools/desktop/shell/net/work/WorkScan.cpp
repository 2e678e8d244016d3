/*
 * Walks the given roots for git folders and editors' folders and records them, with a listing of
 * each folder it looked into, in the WorkScan it returns. Search does the walking: run takes
 * folders from one queue per root, visit lists a folder or takes over the earlier scan's listing,
 * and addGitFolder or addFolder records what matters and queues what lies below. The folders
 * looked at are counted over all roots together, and a set of device and inode pairs keeps a
 * folder reached by two paths from being looked at twice. Links are examined as links, except
 * where a ".git" entry or a settings file is followed on purpose.
 */
#include "tools/desktop/shell/net/work/WorkScan.h"

#include "tools/desktop/posix/FileDescriptor.h"
#include "tools/netrules/NetTables.h"
#include "tools/netrules/WorkPlaces.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kolvi {

namespace {

// The folders the search looks at in all.
constexpr int mostFolders = 4000;
// Settings files are small; what is larger is read this far.
constexpr qsizetype largestSettings = qsizetype{1} << 20;

// A folder waiting to be looked at. It carries its root's depth limit with it, since queue needs
// both numbers to decide whether a child may follow.
struct Pending {
    QString path;
    int depth = 0;
    // The deepest level the search goes to below this folder's root.
    int deepest = 0;
    // For a git folder reached as the ".git" of a folder: that folder.
    QString worktree;
};

WorkScan::EntryState stateFrom(const struct stat& info)
{
    // Seconds and nanoseconds become one number so that changes within the same second still
    // differ: 5 s and 20 ns give 5000000020.
    return {info.st_dev, info.st_ino, info.st_mode, qint64(info.st_size),
            qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

// The entries of an open folder by name and kind, as the kernel lists them.
std::vector<WorkScan::Entry> entriesOf(int folder)
{
    std::vector<WorkScan::Entry> entries;
    alignas(dirent64) char buffer[32 * 1024];
    for (;;) {
        // The call moves the descriptor's position on, so each round gets the next batch, and a
        // descriptor listed once gives nothing more when listed again.
        const ssize_t read = ::getdents64(folder, buffer, sizeof buffer);
        if (read <= 0)
            return entries;
        for (ssize_t at = 0; at < read;) {
            const auto* found = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length with their names, so the step comes from the record itself,
            // and it is taken before the skip of "." and ".." or that skip would loop forever.
            at += found->d_reclen;
            if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
                continue;
            unsigned char type = found->d_type;
            // Some file systems don't report a kind. The search descends only into DT_DIR, so the
            // kind is looked up here; an entry that vanished meanwhile stays unknown and isn't
            // descended into.
            if (type == DT_UNKNOWN) {
                struct stat info { };
                if (::fstatat(folder, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
            entries.push_back({QByteArray(found->d_name), type});
        }
    }
}

using Entries = std::vector<WorkScan::Entry>;

bool holds(const Entries& entries, const char* name)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const WorkScan::Entry& entry) { return entry.name == name; });
}

// Decides by the names in the listing alone, so a listing taken over from an earlier scan can be
// judged without opening the folder.
bool isGitFolder(const Entries& entries)
{
    return WorkPlaces::isGitFolder([&](const char* name) { return holds(entries, name); });
}

// Where a ".git" file or link leads, as git follows it.
QString gitFolderBehind(const QString& folderPath, const WorkScan::Entry& entry)
{
    const QByteArray path = QFile::encodeName(folderPath + QLatin1Char('/')) + entry.name;
    QString target;
    if (entry.type == DT_LNK) {
        std::vector<char> buffer(4096);
        const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
        // readlink puts no terminating zero after the target, so the length it returns bounds the
        // text.
        if (length <= 0)
            return {};
        target = QFile::decodeName(QByteArray(buffer.data(), length));
    } else {
        // Without O_NONBLOCK, opening a named pipe called ".git" would wait for a writer and hold
        // up the whole search.
        FileDescriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        char buffer[4096];
        const ssize_t length = file.isOpen() ? ::read(file.get(), buffer, sizeof buffer) : -1;
        const QByteArray text = length > 0 ? QByteArray(buffer, length) : QByteArray();
        if (!text.startsWith("gitdir:"))
            return {};
        target = QFile::decodeName(text.mid(7).trimmed());
    }
    // A relative target counts from the folder holding the entry: in /w/app/lib, "gitdir:
    // ../.git/modules/lib" leads to /w/app/.git/modules/lib.
    return QDir::cleanPath(QDir::isAbsolutePath(target) ? target : folderPath + QLatin1Char('/') + target);
}

// Goes by path and not by descriptor, because addFolder also runs for folders that visit didn't
// open, their listing being unchanged.
std::optional<WorkScan::EntryState> entryState(const QString& folder, const QByteArray& name)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(folder + QLatin1Char('/')) + name, &info) != 0)
        return std::nullopt;
    return stateFrom(info);
}

} // namespace

// The state of one search. It writes straight into the WorkScan it was given and reads the earlier
// one, so both must outlive it.
class WorkScan::Search {
public:
    Search(WorkScan& found, const QStringList& excluded, const WorkScan* earlier) : m_found(found), m_earlier(earlier)
    {
        for (const QString& path : excluded)
            m_excluded.insert(QDir::cleanPath(path));
    }

    void run(const QList<Root>& roots)
    {
        std::vector<std::deque<Pending>> queues(std::size_t(roots.size()));
        for (qsizetype i = 0; i < roots.size(); ++i)
            queues[std::size_t(i)].push_back({QDir::cleanPath(roots[i].path), 0, roots[i].deepest, {}});
        int looked = 0;
        for (bool anyLeft = true; anyLeft && looked < mostFolders;) {
            anyLeft = false;
            // Each round takes one folder from each queue that has any. With one root of 5000
            // folders and one of 10, the small root is done after ten rounds and the large one
            // gets the other 3990 looks.
            for (std::deque<Pending>& queue : queues) {
                if (queue.empty() || looked >= mostFolders)
                    continue;
                const Pending next = std::move(queue.front());
                queue.pop_front();
                m_queue = &queue;
                // Folders that visit turns down, being excluded, gone, no real folder, seen before
                // or unreadable, don't use up the limit.
                looked += visit(next) ? 1 : 0;
                anyLeft = anyLeft || !queue.empty();
            }
        }
    }

private:
    bool visit(const Pending& pending)
    {
        if (m_excluded.contains(pending.path))
            return false;
        const QByteArray path = QFile::encodeName(pending.path);
        struct stat info { };
        // lstat doesn't follow a link in the last part of the path, so a link to a folder is
        // turned down here and can't lead the walk out of its root or round in a circle.
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        // A submodule's git folder can be reached through its ".git" file and through modules;
        // whichever comes first is recorded, and its worktree with it.
        if (m_seen.contains({info.st_dev, info.st_ino}))
            return false;
        m_seen.insert({info.st_dev, info.st_ino});
        // Taken before the entries are read. The other order could pair old entries with newer
        // times, and the next search would then take a stale listing for a current one.
        Listing listing{info.st_dev,
                        info.st_ino,
                        qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec,
                        qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                        qint64(info.st_nlink),
                        qint64(info.st_size),
                        {}};
        const Listing* earlier = nullptr;
        if (m_earlier) {
            const auto found = m_earlier->m_listings.constFind(pending.path);
            earlier = found == m_earlier->m_listings.cend() ? nullptr : &*found;
        }
        const bool unchanged = earlier && earlier->isSameFolderAs(listing);
        FileDescriptor folder;
        // An unchanged ordinary folder needs no descriptor, which saves opening and listing it. A
        // git folder is opened even when unchanged, because addGitFolder reads its settings and
        // hooks through the descriptor.
        if (!unchanged || isGitFolder(earlier->entries)) {
            folder = FileDescriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.isOpen())
                return false;
        }
        // The entries are copied, so the new scan doesn't depend on the earlier one once the
        // search is over.
        listing.entries = unchanged ? earlier->entries : entriesOf(folder.get());
        const WorkScan::EntryState state = stateFrom(info);
        if (isGitFolder(listing.entries))
            addGitFolder(folder.get(), pending, state, listing.entries);
        else
            addFolder(pending, listing.entries);
        // Comes last, since the move empties the listing whose entries the calls above still use.
        m_found.m_listings.emplace(pending.path, std::move(listing));
        return true;
    }

    void addGitFolder(int folder, const Pending& pending, const EntryState& state, const Entries& entries)
    {
        GitFolder git{pending.path, state, pending.worktree, {}, {}, {}};
        // Each name gets an entry even when its file is missing, with exists false, so a file made
        // later shows as a difference between two scans.
        for (const QString& name : NetTables::gitSettingsFiles())
            git.settings.insert(name, settingsFile(folder, QFile::encodeName(name)));
        const QByteArray hooksName = QFile::encodeName(NetTables::gitHooksFolder());
        git.hooksFolder = stateOf(folder, hooksName);
        FileDescriptor hooks(::openat(folder, hooksName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        for (const Entry& hook : hooks.isOpen() ? entriesOf(hooks.get()) : Entries()) {
            if (hook.name.endsWith(".sample"))
                continue;
            if (const std::optional<EntryState> hookState = stateOf(hooks.get(), hook.name))
                git.hooks.insert(QFile::decodeName(hook.name), *hookState);
        }
        m_found.m_gitFolders.append(std::move(git));
        // A submodule's git folder lies in modules, a worktree's in worktrees, each maybe nested.
        for (const char* holder : {"modules", "worktrees"}) {
            if (!holds(entries, holder))
                continue;
            FileDescriptor inner(::openat(folder, holder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            const QString innerPath = pending.path + QLatin1Char('/') + QLatin1StringView(holder);
            for (const Entry& entry : inner.isOpen() ? entriesOf(inner.get()) : Entries()) {
                // These have no worktree of their own to name, and they pass the depth limit as a
                // ".git" does.
                if (entry.type == DT_DIR)
                    queue(pending, innerPath + QLatin1Char('/') + QFile::decodeName(entry.name), {}, true);
            }
        }
    }

    // An entry's own state and where a ".git" file or link leads are read anew, whatever the listing.
    void addFolder(const Pending& pending, const Entries& entries)
    {
        for (const Entry& entry : entries) {
            const bool hidden = entry.name.startsWith('.');
            // Tested before the folder branch, which leaves hidden names out. An editor's folder
            // is recorded with its state but not descended into.
            if (hidden && WorkPlaces::isEditorFolder(QString::fromUtf8(entry.name))) {
                if (const std::optional<EntryState> state = entryState(pending.path, entry.name))
                    m_found.m_editorFolders.append({path(pending, entry), *state});
            } else if (entry.name == ".git") {
                if (entry.type == DT_DIR)
                    queue(pending, path(pending, entry), pending.path, true);
                else if (const QString behind = gitFolderBehind(pending.path, entry); !behind.isEmpty())
                    queue(pending, behind, pending.path, true);
            } else if (entry.type == DT_DIR && !hidden && entry.name != "node_modules") {
                queue(pending, path(pending, entry), {});
            }
        }
    }

    static QString path(const Pending& pending, const Entry& entry)
    {
        return pending.path + QLatin1Char('/') + QFile::decodeName(entry.name);
    }

    // A git folder is looked at however deep it lies: it is one level more than its worktree.
    void queue(const Pending& from, const QString& path, const QString& worktree, bool beyondDepth = false)
    {
        // With deepest 2, the root is at 0 and folders down to 2 are looked at; a plain folder at
        // 3 is dropped, while the ".git" of a folder at 2 is still queued, at 3.
        if (from.depth + 1 > from.deepest && !beyondDepth)
            return;
        m_queue->push_back({path, from.depth + 1, from.deepest, worktree});
    }

    WorkScan& m_found;
    const WorkScan* m_earlier;
    QSet<QString> m_excluded;
    QSet<std::pair<dev_t, ino_t>> m_seen;
    // The queue of the root being searched.
    std::deque<Pending>* m_queue = nullptr;
};

WorkScan WorkScan::of(const QList<Root>& roots, const QStringList& excluded, const WorkScan* earlier)
{
    WorkScan found;
    Search(found, excluded, earlier).run(roots);
    return found;
}

const WorkScan::GitFolder* WorkScan::gitFolder(const EntryState& state) const
{
    // Only device and inode are compared, so a git folder is found again after its size, mode or
    // change time has changed. The pointer leads into this scan's list and is valid only as long
    // as that is.
    const auto found = std::find_if(m_gitFolders.begin(), m_gitFolders.end(), [&](const GitFolder& git) {
        return git.state.device == state.device && git.state.inode == state.inode;
    });
    return found == m_gitFolders.end() ? nullptr : &*found;
}

// Looks the name up in the open folder, so the answer stays about that folder even if its path is
// renamed or replaced meanwhile.
std::optional<WorkScan::EntryState> WorkScan::stateOf(int folder, const QByteArray& name)
{
    struct stat info { };
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return stateFrom(info);
}

WorkScan::SettingsFile WorkScan::settingsFile(int folder, const QByteArray& name)
{
    SettingsFile settings;
    struct stat info { };
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return settings;
    settings.exists = true;
    settings.isLink = S_ISLNK(info.st_mode);
    // What git reads: through the link.
    FileDescriptor file(::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // The state is read again from the open file, as the first one may describe a link. What isn't
    // a regular file, or a link that leads nowhere, keeps exists and isLink but has no bytes.
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return settings;
    // The extra byte keeps the buffer from being empty for an empty file. A 10-byte file gets 11
    // bytes of room and ends on a read of nothing; one of 3 MiB is cut at 1048577 bytes.
    std::vector<char> buffer(std::size_t(std::min<qsizetype>(info.st_size, largestSettings)) + 1);
    qsizetype total = 0;
    for (ssize_t n = 0; total < qsizetype(buffer.size()); total += n) {
        n = ::read(file.get(), buffer.data() + total, buffer.size() - std::size_t(total));
        if (n <= 0)
            break;
    }
    settings.bytes = QByteArray(buffer.data(), total);
    return settings;
}

} // namespace kolvi
