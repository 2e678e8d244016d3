/*
 * Translates between real paths and places, which are paths relative to the home with relocated
 * XDG folders mapped back to their usual names, and judges from a place what a command may see or
 * write. pathsOf goes from place to paths and placeOf goes back; isHidden and isWritable call
 * placeOf first and then consult the net's tables. Paths are compared as text, so links must be
 * resolved before a path is passed in. Nothing is cached: the environment comes with the call and
 * the file system is read anew.
 */
#include "tools/desktop/shell/net/NetPlaces.h"

#include "tools/netrules/HomeProtectedPaths.h"
#include "tools/netrules/NetTables.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace kolvi {

namespace {

struct XdgFolder {
    QLatin1StringView place;
    const char* variable;
};

constexpr std::array<XdgFolder, 4> xdgFolders{{
    {QLatin1StringView(".config"), "XDG_CONFIG_HOME"},
    {QLatin1StringView(".local/share"), "XDG_DATA_HOME"},
    {QLatin1StringView(".local/state"), "XDG_STATE_HOME"},
    {QLatin1StringView(".cache"), "XDG_CACHE_HOME"},
}};

bool isWithin(const QString& path, const QString& folder)
{
    // The added slash keeps "/tmp2" from counting as within "/tmp".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString home()
{
    return QDir::cleanPath(QDir::homePath());
}

// Where an XDG folder is set elsewhere than its place in the home; empty when it is not.
QString setElsewhere(const XdgFolder& folder, const QProcessEnvironment& environment)
{
    // An unset variable gives an empty string here, which is not absolute and so counts as not set
    // elsewhere, as does a relative value.
    QString set = QDir::cleanPath(environment.value(QString::fromLatin1(folder.variable)));
    if (!QDir::isAbsolutePath(set) || set == home() + QLatin1Char('/') + folder.place)
        return {};
    return set;
}

} // namespace

QStringList NetPlaces::pathsOf(const QString& place, const QProcessEnvironment& environment)
{
    QStringList paths{home() + QLatin1Char('/') + place};
    for (const XdgFolder& folder : xdgFolders) {
        const QString set = setElsewhere(folder, environment);
        // With XDG_CONFIG_HOME=/data/conf, ".config/git" gives "/data/conf/git" in addition to the
        // path in the home, so both are covered.
        if (!set.isEmpty() && isWithin(place, folder.place))
            paths << set + place.mid(folder.place.size());
    }
    return paths;
}

std::optional<QString> NetPlaces::placeOf(const QString& path, const QProcessEnvironment& environment)
{
    // These come before the home because a relocated folder may lie in it: with XDG_CONFIG_HOME at
    // conf in the home, conf/git must become ".config/git" and not "conf/git".
    for (const XdgFolder& folder : xdgFolders) {
        const QString set = setElsewhere(folder, environment);
        if (!set.isEmpty() && isWithin(path, set))
            return folder.place + path.mid(set.size());
    }
    // An empty place means the home itself, while nullopt means outside it; callers must keep the
    // two apart.
    if (path == home())
        return QString();
    if (isWithin(path, home()))
        return path.mid(home().size() + 1);
    return std::nullopt;
}

bool NetPlaces::isHidden(const QString& resolvedPath, const QProcessEnvironment& environment)
{
    const std::optional<QString> place = placeOf(resolvedPath, environment);
    return place && HomeProtectedPaths::of(*place).holdsSecrets;
}

bool NetPlaces::isWritable(const QString& resolvedPath, const QProcessEnvironment& environment, bool newHomeEntry)
{
    const std::optional<QString> place = placeOf(resolvedPath, environment);
    if (!place) {
        const QStringList temps = tempFolders();
        return std::any_of(temps.begin(), temps.end(),
                           [&](const QString& temp) { return isWithin(resolvedPath, temp); });
    }
    const HomeProtectedPaths::Protection protection = HomeProtectedPaths::of(*place);
    // Checked before the tool caches, so a protected place inside a cache stays refused.
    if (place->isEmpty() || protection.holdsSecrets || protection.runsLater)
        return false;
    const QList<NetTables::HomePlace>& table = NetTables::homePlaces();
    if (std::any_of(table.begin(), table.end(), [&](const NetTables::HomePlace& cache) {
            return cache.isToolCache && isWithin(*place, cache.path);
        }))
        return true;
    // Outside the caches the top entry decides: "notes/a/b.txt" is judged by "notes", and a hidden
    // entry is refused.
    const QString entry = place->section(QLatin1Char('/'), 0, 0);
    if (entry.startsWith(u'.') || !isWithin(resolvedPath, home()))
        return false;
    const QString entryPath = home() + QLatin1Char('/') + entry;
    // A missing entry fails isWritableEntry, so newHomeEntry is what lets a path under a not yet
    // existing top entry pass.
    return isWritableEntry(entryPath) || (newHomeEntry && !QFile::exists(entryPath));
}

bool NetPlaces::isWritableEntry(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // A link is refused because a mount would follow it to its target, and a file with a second
    // hard link because writing to it changes the other name's content too. Folders are exempt
    // from the count, as subfolders can raise theirs.
    return !S_ISLNK(info.st_mode) && (S_ISDIR(info.st_mode) || info.st_nlink == 1);
}

QStringList NetPlaces::tempFolders()
{
    QStringList folders{QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm"),
                        QDir::cleanPath(QDir::tempPath())};
    folders.removeDuplicates();
    return folders;
}

} // namespace kolvi
