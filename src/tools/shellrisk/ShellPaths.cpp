#include "tools/shellrisk/ShellPaths.h"

#include "tools/shellrisk/HomeProtectedPaths.h"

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

// The first part of each place of the home folder's table, and how many parts its deepest place
// and the entry of a secret folder below it have: a path is read no deeper.
struct Reach {
    QSet<QString> firstParts;
    qsizetype parts = 0;
};

const Reach& reach()
{
    static const Reach reach = [] {
        Reach found;
        for (const HomeProtectedPaths::Location& location : HomeProtectedPaths::locations()) {
            found.firstParts.insert(location.path.section(u'/', 0, 0));
            found.parts = std::max(found.parts, location.path.count(u'/') + 2);
        }
        return found;
    }();
    return reach;
}

// The path from `start` on, cut after the parts the table can tell apart.
QStringView relevantParts(QStringView path, qsizetype start)
{
    qsizetype end = start;
    for (qsizetype parts = 0; parts < reach().parts && end < path.size(); ++parts) {
        const qsizetype slash = path.indexOf(u'/', end);
        end = slash < 0 ? path.size() : slash + 1;
    }
    return path.sliced(start, end - start).chopped(path.sliced(start, end - start).endsWith(u'/') ? 1 : 0);
}

// What the home folder's table says of a path: read as the home folder's own when it names it, and
// from each part of it that begins with a dot, as a folder such as .ssh is the home's wherever it
// is named (the agent's shell starts in the home folder, a container mounts it elsewhere). Only a
// part the table's places begin with is looked up, and only as deep as they go, so that a path of
// many parts is read in time in proportion to its length.
HomeProtectedPaths::Protection protection(const QString& path)
{
    static const QRegularExpression home(QStringLiteral("^(~|/home/[^/]+|/root)(/|$)"));
    static const QRegularExpression cleanings(QStringLiteral("/+$|/\\.(?=/|$)"));
    QString normal = ShellPaths::normalized(path);
    normal.remove(cleanings);
    HomeProtectedPaths::Protection found;
    QSet<QStringView> looked;
    const auto add = [&](qsizetype start) {
        const QStringView relative = relevantParts(normal, start);
        const qsizetype slash = relative.indexOf(u'/');
        if (!reach().firstParts.contains(relative.first(slash < 0 ? relative.size() : slash).toString())
            || looked.contains(relative))
            return;
        looked.insert(relative);
        const HomeProtectedPaths::Protection more = HomeProtectedPaths::of(relative.toString());
        found.holdsSecrets = found.holdsSecrets || more.holdsSecrets;
        found.runsLater = found.runsLater || more.runsLater;
    };
    const QRegularExpressionMatch inHome = home.match(normal);
    if (inHome.hasMatch())
        add(inHome.capturedLength());
    for (qsizetype start = 0; start < normal.size() && !(found.holdsSecrets && found.runsLater);) {
        if (normal.at(start) == u'.' && !QStringView(normal).sliced(start).startsWith(QStringLiteral("..")))
            add(start);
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
    // A repository's hooks and settings, wherever the repository is.
    static const QRegularExpression repository(QStringLiteral("(^|/)\\.git/(hooks(/|$)|config$)"));
    if (!mayBeProtected(path))
        return false;
    return protection(path).runsLater || matches(repository, path);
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
