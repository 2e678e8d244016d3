/*
 * Translates between absolute paths and the home-relative places of the net's tables, and judges
 * from the tables, the environment and the disk what a command may see or write. isWritable gives
 * the full answer: it drops what isHidden finds, asks isOpenToCommands, then takes out what git
 * would run, launchers and folders of programs. Both isHidden and isOpenToCommands start from
 * placeOf, so a folder that an XDG variable moved is judged as if it still lay in the home. The
 * code here keeps no state between calls. Paths are compared as text, so callers of these tests
 * must follow the links first.
 */
#include "tools/desktop/shell/net/places/NetPlaces.h"

#include "tools/desktop/posix/PathWithin.h"
#include "tools/desktop/shell/net/places/LoginShellPath.h"
#include "tools/netrules/HomeProtectedPaths.h"
#include "tools/netrules/NetTables.h"
#include "tools/netrules/WorkPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace kolvi {

namespace {

struct XdgFolder {
    QLatin1StringView place;
    const char* variable;
};

// No place here lies inside another, so a place of the table matches one entry at most.
constexpr std::array<XdgFolder, 4> xdgFolders{{
    {QLatin1StringView(".config"), "XDG_CONFIG_HOME"},
    {QLatin1StringView(".local/share"), "XDG_DATA_HOME"},
    {QLatin1StringView(".local/state"), "XDG_STATE_HOME"},
    {QLatin1StringView(".cache"), "XDG_CACHE_HOME"},
}};

// Cleaned, so a home below the root has no trailing slash; placeOf counts on that when it cuts the
// home and one slash off a path.
QString home()
{
    return QDir::cleanPath(QDir::homePath());
}

// Where an XDG folder is set elsewhere than its place in the home; empty when it is not.
QString setElsewhere(const XdgFolder& folder, const QProcessEnvironment& environment)
{
    // An unset variable gives an empty string, which is not an absolute path and falls out below
    // together with relative values. Cleaning comes before the comparison: with the home /home/u,
    // "/home/u/.config/" counts as the usual place, while "/data/cfg" is returned.
    QString set = QDir::cleanPath(environment.value(QString::fromLatin1(folder.variable)));
    if (!QDir::isAbsolutePath(set) || set == home() + QLatin1Char('/') + folder.place)
        return {};
    return set;
}

QString runtimeFolder(const QProcessEnvironment& environment)
{
    const QString runtime = QDir::cleanPath(environment.value(QStringLiteral("XDG_RUNTIME_DIR")));
    return QDir::isAbsolutePath(runtime) ? runtime : QString();
}

// stat follows links, so a link that leads nowhere counts as missing, as does a path whose folders
// may not be searched.
bool exists(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The conda or pyenv installation a folder of programs belongs to, whose every environment runs;
// the folder itself when it belongs to none.
QString installationOf(const QString& folder)
{
    QString parent = folder.section(QLatin1Char('/'), 0, -2);
    const QString name = folder.section(QLatin1Char('/'), -1);
    // For /home/u/conda/envs/ml/bin the parent is /home/u/conda/envs/ml and the installation
    // /home/u/conda. If both hold conda-meta, the installation is returned, which covers its other
    // environments too; an environment that stands alone gives just its own folder.
    if ((name == u"bin" || name == u"condabin") && exists(parent + QStringLiteral("/conda-meta"))) {
        // An environment of an installation: envs/NAME/bin.
        const QString installation = parent.section(QLatin1Char('/'), 0, -3);
        const bool inEnvironments = parent.section(QLatin1Char('/'), -2, -2) == u"envs";
        return inEnvironments && exists(installation + QStringLiteral("/conda-meta")) ? installation : parent;
    }
    // A "versions" folder beside the programs marks the installation: /home/u/.pyenv/shims gives
    // /home/u/.pyenv.
    if ((name == u"shims" || name == u"bin") && exists(parent + QStringLiteral("/versions")))
        return parent;
    return folder;
}

// A git folder's entry that git runs or reads programs from: as named (.git/hooks), or in a folder
// that is a git folder by what it holds (a bare repository).
bool runsLaterInWork(const QString& path)
{
    if (WorkPlaces::runsLater(path))
        return true;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    // Tries each folder on the way that has a further part below it, so the loop ends one part
    // early. For /srv/repo/hooks/x it asks about /srv, /srv/repo and /srv/repo/hooks, and looks
    // for a git folder only where the next part has the name of a git folder's entry.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts[i];
        if (WorkPlaces::isGitFolderEntry(parts[i + 1]) && WorkPlaces::isGitFolder([&](const char* entry) {
                return exists(folder + QLatin1Char('/') + QLatin1StringView(entry));
            }))
            return true;
    }
    return false;
}

// The ending is judged by the name as given, while isFile and isExecutable follow a link: a link
// named a.desktop to an executable file counts, one to a folder does not.
bool mayRun(const QString& launcher)
{
    const QFileInfo file(launcher);
    return launcher.endsWith(QLatin1StringView(".desktop")) && file.isFile() && file.isExecutable();
}

// Only entries right in the launcher folder match; one in a subfolder has another parent path.
bool isLauncher(const QString& path)
{
    return mayRun(path) && QDir::cleanPath(QFileInfo(path).absolutePath()) == NetPlaces::launcherFolder();
}

} // namespace

// The path in the home comes first and is given even when the folder is set elsewhere. With
// XDG_CONFIG_HOME=/data/cfg the place .config/git gives /home/u/.config/git and /data/cfg/git.
QStringList NetPlaces::pathsOf(const QString& place, const QProcessEnvironment& environment)
{
    QStringList paths{home() + QLatin1Char('/') + place};
    for (const XdgFolder& folder : xdgFolders) {
        const QString set = setElsewhere(folder, environment);
        if (!set.isEmpty() && isWithin(place, folder.place))
            paths << set + place.mid(folder.place.size());
    }
    return paths;
}

std::optional<QString> NetPlaces::placeOf(const QString& path, const QProcessEnvironment& environment)
{
    // The XDG folders are tried before the home, because one may be set inside it: with
    // XDG_CONFIG_HOME=/home/u/conf, the path /home/u/conf/git must become .config/git, not
    // conf/git, to meet the table's rules for it.
    for (const XdgFolder& folder : xdgFolders) {
        const QString set = setElsewhere(folder, environment);
        if (!set.isEmpty() && isWithin(path, set))
            return folder.place + path.mid(set.size());
    }
    // The home itself is an empty place, which callers must tell from no place at all.
    if (path == home())
        return QString();
    if (isWithin(path, home()))
        return path.mid(home().size() + 1);
    return std::nullopt;
}

bool NetPlaces::isHidden(const QString& resolvedPath, const QProcessEnvironment& environment)
{
    const std::optional<QString> place = placeOf(resolvedPath, environment);
    if (place && HomeProtectedPaths::of(*place).holdsSecrets)
        return true;
    if (isWithin(resolvedPath, runtimeFolder(environment)))
        return true;
    const QStringList agents = agentPlaces(environment);
    return std::any_of(agents.begin(), agents.end(), [&](const QString& agent) {
        // A pattern hides each entry whose name begins so, with all below it: /tmp/agent-* covers
        // /tmp/agent-7/socket, because only the text after "/tmp/" is compared with "agent-".
        if (!agent.endsWith(u'*'))
            return isWithin(resolvedPath, agent);
        const QString folder = agent.section(QLatin1Char('/'), 0, -2);
        return resolvedPath.startsWith(folder + QLatin1Char('/'))
            && resolvedPath.mid(folder.size() + 1).startsWith(agent.section(QLatin1Char('/'), -1).chopped(1));
    });
}

bool NetPlaces::isWritable(const QString& resolvedPath, const QProcessEnvironment& environment, bool newHomeEntry)
{
    if (isHidden(resolvedPath, environment) || !isOpenToCommands(resolvedPath, environment, newHomeEntry)
        || runsLaterInWork(resolvedPath) || isLauncher(resolvedPath))
        return false;
    // Asked last: programFolders may have to run the login shell, and a path refused above does
    // not wait for it.
    const QStringList programs = programFolders(environment);
    return std::none_of(programs.begin(), programs.end(),
                        [&](const QString& folder) { return isWithin(resolvedPath, folder); });
}

QStringList NetPlaces::agentPlaces(const QProcessEnvironment& environment)
{
    QStringList places;
    for (QString entry : NetTables::agentSockets()) {
        // The variable's name ends at the first slash and the rest is kept: "$NAME/socket" with
        // NAME=/run/a gives /run/a/socket. Where the variable is unset or its value not absolute,
        // the entry is left out.
        if (entry.startsWith(u'$')) {
            const QString variable = entry.mid(1).section(QLatin1Char('/'), 0, 0);
            // A ticket cache's name may say what kind it is ("FILE:/tmp/krb5cc_1000").
            QString value = environment.value(variable);
            value.remove(QRegularExpression(QStringLiteral("^(FILE|DIR):")));
            if (!QDir::isAbsolutePath(value))
                continue;
            entry = value + entry.mid(variable.size() + 1);
        }
        entry.replace(QStringLiteral("%U"), QString::number(::getuid()));
        // The star must stay the last character, since isHidden tells a pattern from a path by it.
        places << (entry.endsWith(u'*') ? QDir::cleanPath(entry.chopped(1)) + QLatin1Char('*')
                                        : QDir::cleanPath(entry));
    }
    return places;
}

QStringList NetPlaces::programFolders(const QProcessEnvironment& environment)
{
    QStringList found;
    const QStringList searched = LoginShellPath::folders(environment)
        + environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : searched) {
        if (!QDir::isAbsolutePath(entry))
            continue;
        // A missing folder has no canonical path, so its cleaned spelling stands in; a command
        // could make that folder later, and it has to be listed all the same.
        const QString canonical = QFileInfo(entry).canonicalFilePath();
        const QString path = canonical.isEmpty() ? QDir::cleanPath(entry) : canonical;
        if (isOpenToCommands(path, environment, false))
            found << installationOf(path);
    }
    found.removeDuplicates();
    found.removeIf([&](const QString& folder) {
        return std::any_of(found.begin(), found.end(),
                           [&](const QString& other) { return other != folder && isWithin(folder, other); });
    });
    return found;
}

// Qt answers from this process's own settings, so unlike its neighbours this takes no environment.
QString NetPlaces::launcherFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QStringList NetPlaces::launchers(const QString& folder)
{
    // An empty folder name is answered here because QDir would take it for the current folder.
    QStringList names = folder.isEmpty()
        ? QStringList()
        : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::System | QDir::Hidden);
    names.removeIf([&](const QString& name) { return !mayRun(folder + QLatin1Char('/') + name); });
    return names;
}

QStringList NetPlaces::writableRoots(const QProcessEnvironment& environment)
{
    QStringList roots;
    // Hidden entries are not listed without QDir::Hidden. Links to folders are, and
    // isWritableEntry drops them.
    const QStringList names = QDir(home()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = home() + QLatin1Char('/') + name;
        if (isWritableEntry(path) && isOpenToCommands(path, environment, false))
            roots << path;
    }
    return roots;
}

QStringList NetPlaces::toolCaches(const QProcessEnvironment& environment)
{
    QStringList caches;
    for (const NetTables::HomePlace& place : NetTables::homePlaces()) {
        if (!place.isToolCache)
            continue;
        for (const QString& path : pathsOf(place.path, environment)) {
            if (QFileInfo(path).isDir())
                caches << path;
        }
    }
    return caches;
}

QStringList NetPlaces::writableRootsExcluded(const QProcessEnvironment& environment)
{
    QStringList excluded{home(), runtimeFolder(environment)};
    for (const XdgFolder& folder : xdgFolders) {
        if (const QString set = setElsewhere(folder, environment); !set.isEmpty())
            excluded << set;
    }
    // An unset runtime folder came in as an empty string, which is no path to exclude.
    excluded.removeAll(QString());
    return excluded;
}

bool NetPlaces::isOpenToCommands(const QString& resolvedPath, const QProcessEnvironment& environment, bool newHomeEntry)
{
    const std::optional<QString> place = placeOf(resolvedPath, environment);
    // Outside the home and the XDG folders only the temp folders are open. A home that itself lies
    // in /tmp has a place and is judged by the home's rules below, not opened as a temp folder.
    if (!place) {
        const QStringList temps = tempFolders();
        return std::any_of(temps.begin(), temps.end(),
                           [&](const QString& temp) { return isWithin(resolvedPath, temp); });
    }
    const HomeProtectedPaths::Protection protection = HomeProtectedPaths::of(*place);
    if (place->isEmpty() || protection.holdsSecrets || protection.runsLater)
        return false;
    // The caches come before the test for hidden entries, which would close those below a dot
    // folder, and after the protection test, so a protected place inside a cache stays closed.
    const QList<NetTables::HomePlace>& table = NetTables::homePlaces();
    if (std::any_of(table.begin(), table.end(), [&](const NetTables::HomePlace& cache) {
            return cache.isToolCache && isWithin(*place, cache.path);
        }))
        return true;
    const QString entry = place->section(QLatin1Char('/'), 0, 0);
    if (entry.startsWith(u'.') || !isWithin(resolvedPath, home()))
        return false;
    const QString entryPath = home() + QLatin1Char('/') + entry;
    // A missing entry fails isWritableEntry, so it is open only when the caller accepts new
    // entries at the home's root.
    return isWritableEntry(entryPath) || (newHomeEntry && !QFile::exists(entryPath));
}

bool NetPlaces::isWritableEntry(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The count of names matters for files only: a folder's count commonly exceeds one, since "."
    // and each subfolder's ".." may add to it.
    return !S_ISLNK(info.st_mode) && (S_ISDIR(info.st_mode) || info.st_nlink == 1);
}

QStringList NetPlaces::tempFolders()
{
    // The last one follows TMPDIR and is often /tmp again, hence the removal of duplicates.
    QStringList folders{QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm"),
                        QDir::cleanPath(QDir::tempPath())};
    folders.removeDuplicates();
    return folders;
}

} // namespace kolvi
