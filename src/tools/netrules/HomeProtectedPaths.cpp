#include "tools/netrules/HomeProtectedPaths.h"

#include "tools/netrules/NetTables.h"

#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

const QList<HomeProtectedPaths::Location>& HomeProtectedPaths::locations()
{
    return NetTables::homePlaces();
}

bool HomeProtectedPaths::isShared(const Location& location, const QString& entryName)
{
    return std::any_of(location.sharedEntries.begin(), location.sharedEntries.end(), [&](const QString& pattern) {
        return QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(entryName).hasMatch();
    });
}

HomeProtectedPaths::Protection HomeProtectedPaths::of(const QString& relativePath)
{
    Protection protection;
    for (const Location& location : locations()) {
        const bool at = relativePath == location.path;
        if (!at && !relativePath.startsWith(location.path + QLatin1Char('/')))
            continue;
        protection.runsLater = protection.runsLater || location.runsLater;
        if (location.holdsSecrets
            && (at || !isShared(location, relativePath.mid(location.path.size() + 1).section(QLatin1Char('/'), 0, 0))))
            protection.holdsSecrets = true;
    }
    return protection;
}

} // namespace kolvi
