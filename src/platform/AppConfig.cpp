#include "platform/AppConfig.h"

#include "platform/AppPaths.h"

#include <QSettings>

namespace kolvi {

std::optional<QString> AppConfig::value(const QString& key)
{
    const QByteArray env = qgetenv(("KOLVI_" + key).toUtf8().constData());
    if (!env.trimmed().isEmpty())
        return QString::fromUtf8(env).trimmed();
    // Built-in defaults: only the version, which is a property of the build itself.
    QSettings file(filePath(), QSettings::IniFormat);
    const QString stored = file.value(key).toString().trimmed();
    if (!stored.isEmpty())
        return stored;
    if (key == CFBundleShortVersionString)
        return QStringLiteral(KOLVI_VERSION);
    return std::nullopt;
}

QString AppConfig::value(const QString& key, const QString& fallback)
{
    return value(key).value_or(fallback);
}

QString AppConfig::filePath()
{
    return AppPaths::configDir() + QStringLiteral("/kolvi.conf");
}

QString AppConfig::missingMessage(const QString& key)
{
    return QStringLiteral("Kolvi is not configured: set %1 in %2 or the environment variable KOLVI_%1.")
        .arg(key, filePath());
}

} // namespace kolvi
