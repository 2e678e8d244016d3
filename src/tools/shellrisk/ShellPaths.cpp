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

// What the home folder's table says of a path: read as the home folder's own when it names it, and
// from each part of it that begins with a dot, as a folder such as .ssh is the home's wherever it
// is named (the agent's shell starts in the home folder, a container mounts it elsewhere).
HomeProtectedPaths::Protection protection(const QString& path)
{
    static const QRegularExpression home(QStringLiteral("^(~|/home/[^/]+|/root)(/|$)"));
    static const QRegularExpression cleanings(QStringLiteral("/+$|/\\.(?=/|$)"));
    QString normal = ShellPaths::normalized(path);
    normal.remove(cleanings);
    HomeProtectedPaths::Protection found;
    const QRegularExpressionMatch inHome = home.match(normal);
    if (inHome.hasMatch())
        addProtection(QStringView(normal).sliced(inHome.capturedLength()), found);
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

bool ShellPaths::holdsSecrets(const QString& path)
{
    // Secrets outside the home folder's table: keys by their kind, browsers' stores wherever a
    // profile lies, and the system's own.
    static const QRegularExpression secrets(
        QStringLiteral("(^|/)(logins\\.json|key[34]\\.db|signons\\.sqlite|Login Data|Cookies|cookies\\.sqlite)$"
                       "|\\.(key|p12|pfx|ppk)$|(^|/)[^/]*(key|private)[^/]*\\.pem$"
                       "|^/etc/(ssl/private|shadow|gshadow)"));
    if (!mayBeProtected(path))
        return false;
    const QString normal = normalized(path);
    return protection(path).holdsSecrets
        || (secrets.match(normal).hasMatch() && !normal.endsWith(QStringLiteral(".pub")));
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
    static const QRegularExpression home(QStringLiteral("^(\\$HOME|\\$\\{HOME\\}|~)(/|$)"));
    static const QRegularExpression here(QStringLiteral("^(\\./)+"));
    static const QRegularExpression slashes(QStringLiteral("//+"));
    QString normal = path;
    normal.replace(slashes, QStringLiteral("/"));
    normal.replace(home, QStringLiteral("~/"));
    normal.replace(here, QString());
    return normal;
}

} // namespace kolvi
