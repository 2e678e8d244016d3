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
    if (key == Version)
        return QStringLiteral(KOLVI_VERSION);
    return std::nullopt;
}

QString AppConfig::value(const QString& key, const QString& fallback)
{
    return value(key).value_or(fallback);
}

QString AppConfig::filePath()
{
    return AppPaths::configDir() + QStringLiteral("/deployment.conf");
}

namespace {

// "A", "A and B", "A, B and C".
QString listed(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

QString AppConfig::missingMessage(const QStringList& keys)
{
    QStringList variables;
    for (const QString& key : keys)
        variables.append(QStringLiteral("KOLVI_") + key);
    return QStringLiteral("Kolvi is not configured: set %1 in %2 or the environment variable%3 %4.")
        .arg(listed(keys), filePath(), keys.size() == 1 ? QString() : QStringLiteral("s"), listed(variables));
}

QStringList AppConfig::essentialKeys()
{
    return {ProxyBaseURL, BackendProjectURL, BackendAnonKey};
}

std::optional<QString> AppConfig::essentialValuesMissing()
{
    QStringList missing;
    for (const QString& key : essentialKeys())
        if (!value(key))
            missing.append(key);
    if (missing.isEmpty())
        return std::nullopt;
    QStringList variables;
    for (const QString& key : std::as_const(missing))
        variables.append(QStringLiteral("KOLVI_") + key);
    return QStringLiteral("Kolvi can't sign in or answer without %1: set %2 in %3 (or the environment variable%4 %5).")
        .arg(missing.join(QStringLiteral(", ")), missing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
             filePath(), missing.size() == 1 ? QString() : QStringLiteral("s"), variables.join(QStringLiteral(", ")));
}

} // namespace kolvi
