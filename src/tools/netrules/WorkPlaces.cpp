/*
 * Decides from text whether a path or a git setting can make a program run what the user's work
 * holds. The path tests compare a path's parts with the lists in NetTables and never look at the
 * disk; isGitFolder() leaves that to its callback. The setting tests share one pattern lookup,
 * gitSetting().
 */
#include "tools/netrules/WorkPlaces.h"

#include "tools/netrules/NetTables.h"

#include <algorithm>

namespace kolvi {

namespace {

// A setting's key as a pattern: "*" stands for any subsection, which may hold dots itself.
bool keyMatches(const QString& pattern, const QString& key)
{
    // Only the first star is a wildcard. The strict size test below makes it stand for at least
    // one character and keeps the halves from overlapping: "filter.*.clean" has halves of 7 + 6 =
    // 13, so "filter.lfs.clean" (16) matches and "filter.clean" (12) does not.
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return key == pattern;
    const QStringView before = QStringView(pattern).first(star);
    const QStringView after = QStringView(pattern).sliced(star + 1);
    return key.size() > before.size() + after.size() && key.startsWith(before) && key.endsWith(after);
}

// The first matching entry wins. The result points into the table's own list and is null for an
// unlisted key, for which both callers answer false.
const NetTables::GitSetting* gitSetting(const QString& key)
{
    const QList<NetTables::GitSetting>& settings = NetTables::gitSettings();
    const auto found = std::find_if(settings.begin(), settings.end(),
                                    [&](const NetTables::GitSetting& setting) { return keyMatches(setting.key, key); });
    return found == settings.end() ? nullptr : &*found;
}

} // namespace

bool WorkPlaces::isGitFolderEntry(QStringView name)
{
    return name == NetTables::gitHooksFolder() || NetTables::gitSettingsFiles().contains(name);
}

bool WorkPlaces::isGitFolder(const std::function<bool(const char*)>& holds)
{
    return holds("HEAD") && (holds("objects") || holds("commondir"));
}

bool WorkPlaces::isEditorFolder(QStringView name)
{
    return NetTables::editorFolders().contains(name);
}

bool WorkPlaces::runsLater(QStringView path)
{
    bool inGitFolder = false;
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype slash = path.indexOf(u'/', start);
        if (slash < 0)
            slash = path.size();
        const QStringView part = path.sliced(start, slash - start);
        const bool last = slash == path.size();
        if (isEditorFolder(part))
            return true;
        // A git folder's own entries lie right in it, and in its submodules' and worktrees' folders
        // below it: the hooks anywhere there, a settings file as the last part.
        if (inGitFolder && (part == NetTables::gitHooksFolder() || (last && isGitFolderEntry(part))))
            return true;
        // Set after the checks, so it speaks for the parts that follow, and never cleared, so a
        // hooks folder several levels down still counts.
        inGitFolder = inGitFolder || part == u".git";
        start = slash + 1;
    }
    return false;
}

bool WorkPlaces::holdsRunsLater(QStringView path)
{
    const QList<QStringView> parts = path.split(u'/', Qt::SkipEmptyParts);
    const qsizetype git = parts.lastIndexOf(QStringView(u".git"));
    if (git < 0)
        return false;
    // After ".git": nothing, or submodules' and worktrees' folders (modules/NAME, worktrees/NAME, …).
    const qsizetype after = parts.size() - git - 1;
    // Kind and name come in pairs, so an odd count fails: ".git/modules" leaves 1,
    // ".git/modules/a" leaves 2 and goes on to the check of its kind.
    if (after % 2 != 0)
        return false;
    for (qsizetype i = git + 1; i < parts.size(); i += 2) {
        if (parts[i] != u"modules" && parts[i] != u"worktrees")
            return false;
    }
    return true;
}

bool WorkPlaces::runsProgram(const QString& key, const QString& value)
{
    const NetTables::GitSetting* setting = gitSetting(key);
    return setting && (!setting->onlyShellCommand || value.trimmed().startsWith(u'!'));
}

bool WorkPlaces::runsOnlyShellCommands(const QString& key)
{
    const NetTables::GitSetting* setting = gitSetting(key);
    return setting && setting->onlyShellCommand;
}

} // namespace kolvi
