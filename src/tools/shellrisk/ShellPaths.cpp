#include "tools/shellrisk/ShellPaths.h"

#include "tools/netrules/HomeProtectedPaths.h"
#include "tools/netrules/WorkPlaces.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace kolvi {

namespace {

// Every secret and every file that runs later is named with a dot or a slash, but for a browser's
// store in its own folder: most words are told apart without a pattern.
bool mayBeProtected(const QString& path)
{
    return path.contains(u'.') || path.contains(u'/') || path == u"Cookies" || path == u"Login Data";
}

bool matches(const QRegularExpression& expression, const QString& path)
{
    return expression.match(ShellPaths::normalized(path)).hasMatch();
}

// A path that begins with `folder` as a whole part ("/tmp", "/tmp/x", not "/tmpx").
bool startsWithFolder(QStringView path, QStringView folder)
{
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

// The home folder's table as the risk test reads it: each place by its path, with the patterns of the
// entries of a secret folder that hold no secret made once, so that a path of many parts, each naming
// a place, is read in time in proportion to its length.
struct Place {
    bool holdsSecrets = false;
    bool runsLater = false;
    QList<QRegularExpression> sharedEntries;
};

struct Places {
    QHash<QString, Place> byPath;
    QSet<QString> firstParts;
    // The folders a place that runs later lies in, the home's root ("") among them.
    QSet<QString> holdingRunsLater;
    qsizetype depth = 0; // the parts of the deepest place
};

const Places& places()
{
    static const Places places = [] {
        Places found;
        for (const HomeProtectedPaths::Location& location : HomeProtectedPaths::locations()) {
            Place& place = found.byPath[location.path];
            place.holdsSecrets = place.holdsSecrets || location.holdsSecrets;
            place.runsLater = place.runsLater || location.runsLater;
            for (const QString& pattern : location.sharedEntries)
                place.sharedEntries.append(QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive));
            found.firstParts.insert(location.path.section(u'/', 0, 0));
            found.depth = std::max(found.depth, location.path.count(u'/') + 1);
            for (qsizetype slash = 0; location.runsLater && slash >= 0; slash = location.path.indexOf(u'/', slash + 1))
                found.holdingRunsLater.insert(location.path.first(slash));
        }
        return found;
    }();
    return places;
}

// What the table says of a path relative to the home folder, added to `found`: the protection of
// every place it is or lies in, a secret folder's unless the entry it names there holds no secret.
void addProtection(QStringView relative, HomeProtectedPaths::Protection& found)
{
    const qsizetype firstSlash = relative.indexOf(u'/');
    if (!places().firstParts.contains(relative.first(firstSlash < 0 ? relative.size() : firstSlash).toString()))
        return;
    qsizetype end = -1;
    for (qsizetype parts = 0; parts < places().depth && end < relative.size(); ++parts) {
        const qsizetype slash = relative.indexOf(u'/', end + 1);
        end = slash < 0 ? relative.size() : slash;
        const auto place = places().byPath.constFind(relative.first(end).toString());
        if (place == places().byPath.cend())
            continue;
        found.runsLater = found.runsLater || place->runsLater;
        if (!place->holdsSecrets || found.holdsSecrets)
            continue;
        const QStringView rest = end < relative.size() ? relative.sliced(end + 1) : QStringView();
        const QString entry = rest.first(rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/')).toString();
        found.holdsSecrets = end == relative.size()
            || std::none_of(place->sharedEntries.begin(), place->sharedEntries.end(),
                            [&](const QRegularExpression& shared) { return shared.match(entry).hasMatch(); });
    }
}

// The path in one spelling, without "." parts or a trailing slash.
QString cleaned(const QString& path)
{
    QString normal = ShellPaths::normalized(path);
    for (qsizetype dot = normal.indexOf(QStringLiteral("/.")); dot >= 0;
         dot = normal.indexOf(QStringLiteral("/."), dot)) {
        if (dot + 2 == normal.size() || normal.at(dot + 2) == u'/')
            normal.remove(dot, 2);
        else
            ++dot;
    }
    while (normal.endsWith(u'/'))
        normal.chop(1);
    return normal;
}

// The length of the home folder's name, with the slash after it, at the start of a clean path; -1
// when it names no home folder.
qsizetype homeLength(QStringView normal)
{
    qsizetype name = -1;
    if (startsWithFolder(normal, u"~"))
        name = 1;
    else if (startsWithFolder(normal, u"/root"))
        name = 5;
    else if (normal.startsWith(u"/home/") && normal.size() > 6 && normal.at(6) != u'/')
        name = normal.indexOf(u'/', 6) < 0 ? normal.size() : normal.indexOf(u'/', 6);
    return name < 0 ? -1 : std::min(name + 1, normal.size());
}

// What the home folder's table says of a path: read as the home folder's own when it names it, and
// from each part of it that begins with a dot, as a folder such as .ssh is the home's wherever it
// is named (the agent's shell starts in the home folder, a container mounts it elsewhere).
HomeProtectedPaths::Protection protection(const QString& path)
{
    const QString normal = cleaned(path);
    HomeProtectedPaths::Protection found;
    if (const qsizetype home = homeLength(normal); home >= 0)
        addProtection(QStringView(normal).sliced(home), found);
    for (qsizetype start = 0; start < normal.size() && !(found.holdsSecrets && found.runsLater);) {
        if (normal.at(start) == u'.' && !QStringView(normal).sliced(start).startsWith(QStringLiteral("..")))
            addProtection(QStringView(normal).sliced(start), found);
        const qsizetype slash = normal.indexOf(u'/', start);
        if (slash < 0)
            break;
        start = slash + 1;
    }
    return found;
}

} // namespace

bool ShellPaths::isStream(const QString& path)
{
    if (!path.startsWith(QStringLiteral("/dev/")) && !path.startsWith(QStringLiteral("/proc/"))
        && !path.contains(u"//"))
        return false;
    static const QRegularExpression stream(
        QStringLiteral("^(/dev/(stdin|fd/|tcp/|udp/)|/proc/[^/]+/(task/[^/]+/)?fd/)"));
    return matches(stream, path);
}

bool ShellPaths::runsLater(const QString& path)
{
    if (!mayBeProtected(path))
        return false;
    return protection(path).runsLater || WorkPlaces::runsLater(normalized(path));
}

bool ShellPaths::holdsRunsLater(const QString& folder)
{
    const QString normal = cleaned(folder);
    if (WorkPlaces::holdsRunsLater(normal))
        return true;
    const QSet<QString>& holders = places().holdingRunsLater;
    if (const qsizetype home = homeLength(normal); home >= 0 && holders.contains(normal.sliced(home)))
        return true;
    // A folder deeper than the deepest place holds none: only its last parts may name one.
    qsizetype start = normal.size();
    for (qsizetype parts = 0; parts < places().depth && start > 0; ++parts)
        start = normal.lastIndexOf(u'/', start - 1);
    for (start = std::max<qsizetype>(start, 0); start < normal.size(); ++start) {
        if ((start == 0 || normal.at(start - 1) == u'/') && normal.at(start) == u'.'
            && holders.contains(normal.sliced(start)))
            return true;
    }
    return false;
}

bool ShellPaths::reachesRunsLaterFromHome(const QString& path)
{
    const QString normal = cleaned(path);
    if (WorkPlaces::runsLater(normal) || WorkPlaces::holdsRunsLater(normal))
        return true;
    const qsizetype home = homeLength(normal);
    if (home < 0 && !(normal.startsWith(u'.') && !normal.startsWith(QStringLiteral(".."))))
        return false;
    const QStringView relative = QStringView(normal).sliced(std::max<qsizetype>(home, 0));
    HomeProtectedPaths::Protection found;
    addProtection(relative, found);
    return found.runsLater || places().holdingRunsLater.contains(relative.toString());
}

bool ShellPaths::isTemporary(const QString& path)
{
    const QString normal = normalized(path);
    return startsWithFolder(normal, u"/tmp") || startsWithFolder(normal, u"/var/tmp")
        || startsWithFolder(normal, u"/dev/shm");
}

bool ShellPaths::holdsSecrets(const QString& path)
{
    if (!mayBeProtected(path))
        return false;
    if (protection(path).holdsSecrets)
        return true;
    // Secrets outside the home folder's table: keys by their kind, browsers' stores wherever a
    // profile lies, and the system's own. Read by the last part's end, without a pattern that could
    // try each of its characters in turn.
    static const QSet<QString> stores{"logins.json", "key3.db", "key4.db",       "signons.sqlite",
                                      "Login Data",  "Cookies", "cookies.sqlite"};
    static const QStringList keyKinds{".key", ".p12", ".pfx", ".ppk"};
    const QString normal = normalized(path);
    const QStringView name = QStringView(normal).sliced(normal.lastIndexOf(u'/') + 1);
    const bool pem = name.endsWith(QStringLiteral(".pem"))
        && (name.contains(QStringLiteral("key")) || name.contains(QStringLiteral("private")));
    return stores.contains(name.toString()) || pem
        || std::any_of(keyKinds.begin(), keyKinds.end(), [&](const QString& kind) { return name.endsWith(kind); })
        || normal.startsWith(QStringLiteral("/etc/ssl/private")) || normal.startsWith(QStringLiteral("/etc/shadow"))
        || normal.startsWith(QStringLiteral("/etc/gshadow"));
}

bool ShellPaths::keepsSettings(const QString& path)
{
    const QString normal = cleaned(path);
    const qsizetype home = homeLength(normal);
    const QStringView rest = QStringView(normal).sliced(std::max<qsizetype>(home, 0));
    if (home >= 0 && rest.isEmpty())
        return true;
    return rest.size() > 1 && rest.front() == u'.' && rest.at(1) != u'.' && rest.at(1) != u'/';
}

bool ShellPaths::isHomeFolder(const QString& path)
{
    static const QRegularExpression home(QStringLiteral("^(~|/|/home(/[^/]+)?|/root)/*$"));
    return matches(home, path);
}

bool ShellPaths::coversHome(const QString& path)
{
    static const QRegularExpression everyEntry(
        QStringLiteral("^(~|/home/[^/]+|/root)/+(\\.?\\*|\\.\\[!.\\]\\*|\\.\\?\\*)$"));
    return isHomeFolder(path) || matches(everyEntry, path);
}

QString ShellPaths::normalized(const QString& path)
{
    QString normal = path;
    if (normal.contains(QStringLiteral("//"))) {
        QString single;
        single.reserve(normal.size());
        for (const QChar c : std::as_const(normal)) {
            if (c != u'/' || !single.endsWith(u'/'))
                single.append(c);
        }
        normal = single;
    }
    for (const QStringView home : {QStringView(u"$HOME"), QStringView(u"${HOME}"), QStringView(u"~")}) {
        if (startsWithFolder(normal, home)) {
            if (!normal.startsWith(QStringLiteral("~/")))
                normal.replace(0, std::min(home.size() + 1, normal.size()), QStringLiteral("~/"));
            break;
        }
    }
    qsizetype here = 0;
    while (QStringView(normal).sliced(here).startsWith(u"./"))
        here += 2;
    normal.remove(0, here);
    return normal;
}

} // namespace kolvi
