/*
 * Joins a fixed subfolder to an XDG base directory, taken from the environment or, failing that,
 * from a default under the home folder. The paths are only composed here; no folder is created.
 */
#include "platform/AppPaths.h"

#include <QDir>

namespace kolvi {

QString AppPaths::xdg(const char* variable, const QString& homeRelative)
{
    const QString set = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    // Unset, empty and relative values all end here: with HOME=/home/a, dataDir() then gives
    // /home/a/.local/share/Yorb.
    return QDir::homePath() + QLatin1Char('/') + homeRelative;
}

QString AppPaths::dataDir()
{
    return xdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Yorb");
}
QString AppPaths::logDir()
{
    return xdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/Yorb");
}
QString AppPaths::configDir()
{
    return xdg("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Yorb");
}
QString AppPaths::cacheDir()
{
    return xdg("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/Yorb");
}
QString AppPaths::autostartDir()
{
    return xdg("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart");
}

} // namespace kolvi
