/*
 * Gives the reason a file path needs the user's Allow, or nothing when it may be used at once. The
 * path is judged in several spellings, as given, expanded and with links followed, and one match
 * in any of them is enough. Both questions share that judgement: reading looks only at secrets,
 * writing also at files that run later.
 */
#include "tools/desktop/ProtectedFileCheck.h"

#include "tools/desktop/FileTools.h"
#include "tools/shellrisk/HomeProtectedPaths.h"
#include "tools/shellrisk/ShellPaths.h"
#include "tools/shellrisk/ShellRiskReasons.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kolvi {

namespace {

// The path with every link on its way followed, as far as it exists; the rest as written.
QString resolved(const QString& cleanPath)
{
    QString existing = cleanPath;
    QStringList rest;
    // Moves missing names from the end of the path into rest until something exists: for
    // /home/u/new/a.txt with no folder new, existing ends as /home/u and rest as new, a.txt.
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        rest.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return cleanPath;
    return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

// Flags are only ever set here, so the order of the spellings and any duplicates among them make
// no difference.
void add(HomeProtectedPaths::Protection& protection, const HomeProtectedPaths::Protection& more)
{
    protection.holdsSecrets = protection.holdsSecrets || more.holdsSecrets;
    protection.runsLater = protection.runsLater || more.runsLater;
}

// A path reaches a protected place as written, through links, or by what its name alone says.
HomeProtectedPaths::Protection protectionOf(const QString& path)
{
    const QString written = QDir::cleanPath(FileTools::expandPath(path));
    const QString home = QDir::cleanPath(QDir::homePath());
    // When the home itself is a link, a followed path lies below the real folder and would not
    // match the home as written.
    const QStringList homes{home, resolved(home)};
    HomeProtectedPaths::Protection protection{ShellPaths::holdsSecrets(path) || ShellPaths::holdsSecrets(written),
                                              ShellPaths::runsLater(path) || ShellPaths::runsLater(written)};
    for (const QString& form : {written, resolved(written)}) {
        for (const QString& folder : homes) {
            // The slash keeps /home/user2 from counting as inside /home/user; one more than the
            // folder's length then drops it, leaving a path such as .ssh/config.
            if (form.startsWith(folder + QLatin1Char('/')))
                add(protection, HomeProtectedPaths::of(form.mid(folder.size() + 1)));
        }
    }
    return protection;
}

} // namespace

std::optional<QString> ProtectedFileCheck::reasonToRead(const QString& path)
{
    if (protectionOf(path).holdsSecrets)
        return ShellRiskReasons::readsSecrets;
    return std::nullopt;
}

std::optional<QString> ProtectedFileCheck::reasonToWrite(const QString& path)
{
    const HomeProtectedPaths::Protection protection = protectionOf(path);
    if (protection.holdsSecrets || protection.runsLater)
        return ShellRiskReasons::unreadable;
    return std::nullopt;
}

} // namespace kolvi
