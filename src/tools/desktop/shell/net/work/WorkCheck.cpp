/*
 * Compares the user's work before and after a command and takes back what the command left there
 * that a program outside the net would run later. before() scans the work and notes the missing
 * folders of programs and the launchers that may run; readOnly() names what of this can be
 * protected while the command runs. undo() scans again and hands each finding to Undoing, which
 * compares it with the first scan, acts, and gathers what it did and what failed for the text of
 * told(). The second scan is returned with that text.
 */
#include "tools/desktop/shell/net/work/WorkCheck.h"

#include "tools/desktop/posix/FileDescriptor.h"
#include "tools/desktop/posix/FolderRemoval.h"
#include "tools/desktop/shell/net/places/NetPlaces.h"
#include "tools/desktop/shell/net/work/GitSettings.h"
#include "tools/netrules/NetTables.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolvi {

namespace {

using EntryState = WorkScan::EntryState;
using SettingsFile = WorkScan::SettingsFile;

// The slash belongs to the comparison: with the home /home/u, /home/u/a becomes ~/a, while
// /home/u2/a stays as it is.
QString shown(const QString& path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home + QLatin1Char('/')) ? QLatin1Char('~') + path.mid(home.size()) : path;
}

// Device and inode stay the same when an entry is renamed within its file system, so a moved
// folder is still known as the old one.
bool sameEntry(const EntryState& a, const EntryState& b)
{
    return a.device == b.device && a.inode == b.inode;
}

// A folder opened with no link anywhere on its way.
FileDescriptor openWithoutLinks(const QString& path)
{
    // O_NOFOLLOW guards only the last part of a path, so the way is opened part by part, each from
    // the folder before it. With O_PATH a link could itself be opened; O_DIRECTORY makes that
    // fail. A part that fails leaves the descriptor closed, and the caller must check it.
    FileDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const QString& part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!folder.isOpen())
            break;
        folder = FileDescriptor(
            ::openat(folder.get(), QFile::encodeName(part).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder;
}

using Missing = WorkCheck::Missing;

bool exists(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The deepest folder of a missing path that is there, and the part of the path right below it;
// nothing for a path that is there, or whose deepest folder lies behind a link.
std::optional<Missing> missingPart(const QString& path)
{
    QString folder = QDir::cleanPath(path);
    QString first;
    // For /home/u/tools/bin where only /home/u is there, the first round keeps "bin" and the
    // second "tools"; the loop ends with the folder /home/u and the first part "tools". The root
    // is always there, so the loop ends.
    while (!exists(folder)) {
        first = folder.section(QLatin1Char('/'), -1);
        folder = folder.section(QLatin1Char('/'), 0, -2);
        if (folder.isEmpty())
            folder = QStringLiteral("/");
    }
    // No first part means the loop never ran: the path is there and nothing is missing.
    if (first.isEmpty() || !openWithoutLinks(folder).isOpen())
        return std::nullopt;
    return Missing{QDir::cleanPath(path), folder, first};
}

// Writes bytes in a new file put in the entry's place, whatever is there now (a link is replaced,
// not followed).
bool replace(int folder, const QString& name, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(name);
    // The new file is made in the same folder, so the rename stays within one file system and
    // takes the place of the old entry in one step: a reader finds the old entry or all of the new
    // bytes, never half.
    const QByteArray temporary =
        '.' + target + ".kolvi-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    FileDescriptor file(
        ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.isOpen())
        return false;
    qsizetype written = 0;
    // write may take fewer bytes than it is given, so it goes on from where it stopped. Empty
    // bytes skip the loop and leave an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // If a byte is missing or the rename fails, the temporary file is deleted and the old entry
    // stays untouched.
    if (written == bytes.size() && ::renameat(folder, temporary.constData(), folder, target.constData()) == 0)
        return true;
    ::unlinkat(folder, temporary.constData(), 0);
    return false;
}

// The settings that run a program in after and not in before, as git reads them.
QStringList addedPrograms(const SettingsFile& before, const SettingsFile& after)
{
    // A new link counts as a finding whatever the file behind it holds. The text has no "=", so
    // keysOf shows it whole.
    if (after.isLink && !before.isLink)
        return {QStringLiteral("a link in place of the file")};
    std::optional<QStringList> now = GitSettings::programs(after.bytes);
    if (!now)
        return {};
    if (before.exists) {
        const std::optional<QStringList> earlier = GitSettings::programs(before.bytes);
        // Takes away one match for each earlier setting, so a setting that stood there once and
        // now stands there twice is still reported once.
        for (const QString& setting : earlier ? *earlier : QStringList())
            now->removeOne(setting);
    }
    return *now;
}

// The values are left out of the message, and a key with several values is named once:
// core.pager=less and core.pager=more give "core.pager".
QString keysOf(const QStringList& settings)
{
    QStringList keys;
    for (const QString& setting : settings)
        keys << setting.section(QLatin1Char('='), 0, 0);
    keys.removeDuplicates();
    return keys.join(QStringLiteral(", "));
}

// Undoes one finding per call and remembers the outcome for told(), which must therefore be called
// last. It keeps references to both scans, so they have to outlive it.
class Undoing {
public:
    Undoing(const WorkScan& before, const WorkScan& now) : m_before(before), m_now(now) { }

    void gitFolder(const WorkScan::GitFolder& git)
    {
        FileDescriptor folder(
            ::open(QFile::encodeName(git.path).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isOpen())
            return;
        // Looked up by the folder's state, not its path; null means the first scan did not have
        // this repository, which settings() and hooks() treat as one the command made.
        const WorkScan::GitFolder* before = m_before.gitFolder(git.state);
        for (auto file = git.settings.cbegin(); file != git.settings.cend(); ++file)
            settings(folder.get(), git.path, file.key(), before, file.value());
        hooks(git, before);
    }

    void editorFolder(const WorkScan::EditorFolder& editor)
    {
        const QList<WorkScan::EditorFolder>& earlier = m_before.editorFolders();
        if (std::any_of(earlier.begin(), earlier.end(),
                        [&](const WorkScan::EditorFolder& was) { return sameEntry(was.state, editor.state); }))
            return;
        // A repository the command made holds the editors' settings its project keeps.
        const QList<WorkScan::GitFolder>& gits = m_now.gitFolders();
        // A git folder without a worktree has to be skipped: its empty path plus a slash would be
        // the start of every absolute path, and each editor folder would be spared.
        if (std::any_of(gits.begin(), gits.end(), [&](const WorkScan::GitFolder& git) {
                return !git.worktree.isEmpty() && editor.path.startsWith(git.worktree + QLatin1Char('/'))
                    && !m_before.gitFolder(git.state);
            }))
            return;
        remove(editor.path);
    }

    // What the command made on the way to a folder of programs that was missing.
    void programFolder(const Missing& missing)
    {
        // The way is opened without links again, because the command may since have put a link on
        // it, and the removal would then reach some other folder.
        FileDescriptor folder = openWithoutLinks(missing.folder);
        if (!folder.isOpen() || !WorkScan::stateOf(folder.get(), QFile::encodeName(missing.first)))
            return;
        // The topmost missing part goes, with all that is in it: for /home/u/tools/bin that is
        // /home/u/tools. When another missing folder, say /home/u/tools/sbin, shares that part,
        // its own call finds nothing there and returns.
        const QString made = QDir::cleanPath(missing.folder + QLatin1Char('/') + missing.first);
        if (FolderRemoval::remove(made))
            m_undone << shown(made)
                    + QStringLiteral(" (removed: it made %1, a folder of programs)").arg(shown(missing.path));
        else
            m_failed << shown(made);
    }

    void launcher(int folder, const QString& folderPath, const QString& name)
    {
        const QByteArray entry = QFile::encodeName(name);
        struct stat info { };
        if (::fstatat(folder, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        const QString path = shown(folderPath + QLatin1Char('/') + name);
        // A link is removed itself, because fchmodat follows links here and would change the mode
        // of the file it leads to.
        if (S_ISLNK(info.st_mode)) {
            if (::unlinkat(folder, entry.constData(), 0) == 0)
                m_undone << path + QStringLiteral(" (removed: a link to a launcher)");
        } else if (::fchmodat(folder, entry.constData(), info.st_mode & 07666, 0) == 0) {
            m_undone << path + QStringLiteral(" (no longer executable)");
        } else {
            m_failed << path;
        }
    }

    // Empty when nothing was undone and nothing failed; otherwise each list that has entries adds
    // its own paragraph.
    QString told() const
    {
        QString text;
        if (!m_undone.isEmpty())
            text += QStringLiteral("\n\n[Undone when the command ended, since a program outside the net would have run "
                                   "it later: %1. If the user asked for this, run the command again with "
                                   "outside_net_reason; the user is asked first.]")
                        .arg(m_undone.join(QStringLiteral("; ")));
        if (!m_failed.isEmpty())
            text += QStringLiteral("\n\n[Could not be undone, and a program outside the net may run it later: %1. Tell "
                                   "the user.]")
                        .arg(m_failed.join(QStringLiteral("; ")));
        return text;
    }

private:
    void settings(int folder, const QString& gitPath, const QString& name, const WorkScan::GitFolder* before,
                  const SettingsFile& after)
    {
        const SettingsFile earlier = before ? before->settings.value(name) : SettingsFile();
        // A file the command deleted can run nothing, and one that is just as before needs no run
        // of git.
        if (!after.exists || (before && after == earlier))
            return;
        // Changes that add no program are the command's to keep.
        const QStringList added = addedPrograms(earlier, after);
        if (added.isEmpty())
            return;
        const QString path = shown(gitPath + QLatin1Char('/') + name);
        bool done = false;
        QString how;
        // Three cases. A file that was there gets its old bytes back whole, so the command's other
        // changes to it go too. A file new in a known repository, or a link in a new one, is
        // removed. A new repository's own file, as a clone makes it, loses only the settings that
        // run programs and keeps the rest.
        if (before && earlier.exists) {
            done = replace(folder, name, earlier.bytes);
            how = QStringLiteral("put back as it was");
        } else if (before || after.isLink) {
            done = FolderRemoval::remove(gitPath + QLatin1Char('/') + name);
            how = QStringLiteral("removed");
        } else {
            const std::optional<QByteArray> cleaned = GitSettings::withoutPrograms(after.bytes);
            // When the settings can't be taken out one by one, an empty file takes the place:
            // losing the others is preferred to leaving a program in it.
            done = replace(folder, name, cleaned.value_or(QByteArray()));
            how = cleaned ? QStringLiteral("taken out") : QStringLiteral("emptied");
        }
        if (done)
            m_undone << QStringLiteral("%1 in %2 (%3)").arg(keysOf(added), path, how);
        else
            m_failed << QStringLiteral("%1 in %2").arg(keysOf(added), path);
    }

    void hooks(const WorkScan::GitFolder& git, const WorkScan::GitFolder* before)
    {
        const QString hooksPath = git.path + QLatin1Char('/') + NetTables::gitHooksFolder();
        // A hooks folder that is now a link, and was not the same link before, is removed as one
        // entry; the hooks seen through it are not gone through.
        if (git.hooksFolder && S_ISLNK(git.hooksFolder->mode)
            && !(before && before->hooksFolder && *before->hooksFolder == *git.hooksFolder)) {
            remove(hooksPath);
            return;
        }
        for (auto hook = git.hooks.cbegin(); hook != git.hooks.cend(); ++hook) {
            // Only a hook in the same state as before is left alone. One that was there and
            // changed is removed like a new one, not put back.
            if (before && before->hooks.value(hook.key()) == hook.value())
                continue;
            const QString path = hooksPath + QLatin1Char('/') + hook.key();
            if (FolderRemoval::remove(path))
                m_undone << shown(path) + QStringLiteral(" (removed: a git hook)");
            else
                m_failed << shown(path);
        }
    }

    void remove(const QString& path)
    {
        if (FolderRemoval::remove(path))
            m_undone << shown(path) + QStringLiteral(" (removed)");
        else
            m_failed << shown(path);
    }

    const WorkScan& m_before;
    const WorkScan& m_now;
    QStringList m_undone;
    QStringList m_failed;
};

} // namespace

WorkCheck WorkCheck::before(const Places& places, const std::shared_ptr<const WorkScan>& earlier)
{
    WorkCheck check;
    check.m_places = places;
    check.m_scan = std::make_shared<const WorkScan>(WorkScan::of(places.roots, places.excluded, earlier.get()));
    // A folder that is missing now is noted with the part a command would have to make first;
    // undo() looks for that part and removes it.
    for (const QString& folder : places.programFolders) {
        if (const std::optional<Missing> missing = missingPart(folder))
            check.m_missingProgramFolders << *missing;
    }
    check.m_launchers = NetPlaces::launchers(places.launcherFolder);
    return check;
}

// Lists only what the first scan found as real folders, and the launchers noted with it. A hooks
// or editor folder that is a link is left out, and changes to it are left to undo().
QStringList WorkCheck::readOnly() const
{
    QStringList paths;
    for (const WorkScan::GitFolder& git : m_scan->gitFolders()) {
        if (git.hooksFolder && S_ISDIR(git.hooksFolder->mode))
            paths << git.path + QLatin1Char('/') + NetTables::gitHooksFolder();
    }
    for (const WorkScan::EditorFolder& editor : m_scan->editorFolders()) {
        if (S_ISDIR(editor.state.mode))
            paths << editor.path;
    }
    for (const QString& launcher : m_launchers)
        paths << m_places.launcherFolder + QLatin1Char('/') + launcher;
    return paths;
}

WorkCheck::Undone WorkCheck::undo() const
{
    // Scans the same roots as before(), with the first scan as the earlier one. This happens
    // before anything is undone, so all the findings below come from one view of the work.
    auto now = std::make_shared<const WorkScan>(WorkScan::of(m_places.roots, m_places.excluded, m_scan.get()));
    Undoing undoing(*m_scan, *now);
    for (const WorkScan::GitFolder& git : now->gitFolders())
        undoing.gitFolder(git);
    for (const WorkScan::EditorFolder& editor : now->editorFolders())
        undoing.editorFolder(editor);
    for (const Missing& missing : m_missingProgramFolders)
        undoing.programFolder(missing);
    // If the launcher folder is missing or is itself a link, it does not open and no launcher is
    // touched.
    const FileDescriptor desktop(
        ::open(QFile::encodeName(m_places.launcherFolder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    for (const QString& name : desktop.isOpen() ? NetPlaces::launchers(m_places.launcherFolder) : QStringList()) {
        // The first list held only launchers that could run, so a file that was there but became
        // executable during the command counts as new.
        if (!m_launchers.contains(name))
            undoing.launcher(desktop.get(), m_places.launcherFolder, name);
    }
    return {undoing.told(), std::move(now)};
}

} // namespace kolvi
