#include "platform/AppConfig.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSettings>

#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kolvi {

namespace {

constexpr std::string_view prefix = "KOLVI_";

struct Overrides {
    QMutex mutex;
    QHash<QString, QString> values;
};

Overrides& overrides()
{
    static Overrides taken;
    return taken;
}

// The memory the kernel shows as /proc/self/environ: the environment as the program was started
// with, which unsetenv leaves in place. Empty when it can't be told.
std::pair<quintptr, quintptr> initialEnvironmentBlock()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The fields after the command name, which may itself hold spaces and parentheses; env_start
    // and env_end are the 50th and 51st of the whole line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 49)
        return {};
    return {fields[47].toULongLong(), fields[48].toULongLong()};
}

} // namespace

void AppConfig::takeEnvironment()
{
    const auto [blockStart, blockEnd] = initialEnvironmentBlock();
    QHash<QString, QString> taken;
    std::vector<std::string> names;
    std::vector<std::pair<char*, size_t>> originals;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        const size_t equals = variable.find('=');
        if (!variable.starts_with(prefix) || equals == std::string_view::npos)
            continue;
        names.emplace_back(variable.substr(0, equals));
        const std::string_view key = variable.substr(prefix.size(), equals - prefix.size());
        const std::string_view value = variable.substr(equals + 1);
        taken.insert(QString::fromUtf8(key.data(), qsizetype(key.size())),
                     QString::fromUtf8(value.data(), qsizetype(value.size())));
        const auto at = reinterpret_cast<quintptr>(*entry);
        if (at >= blockStart && at + variable.size() < blockEnd)
            originals.emplace_back(*entry, variable.size());
    }
    for (const std::string& name : names)
        ::unsetenv(name.c_str());
    // The variables are out of the environment now; their bytes in the initial block are not.
    for (const auto& [bytes, size] : originals)
        ::explicit_bzero(bytes, size);

    const QMutexLocker lock(&overrides().mutex);
    overrides().values = std::move(taken);
}

QList<QPair<QString, QString>> AppConfig::environmentOverrides()
{
    const QMutexLocker lock(&overrides().mutex);
    QList<QPair<QString, QString>> variables;
    for (auto it = overrides().values.cbegin(); it != overrides().values.cend(); ++it)
        variables.append({QString::fromLatin1(prefix.data(), qsizetype(prefix.size())) + it.key(), it.value()});
    return variables;
}

std::optional<QString> AppConfig::value(const QString& key)
{
    {
        const QMutexLocker lock(&overrides().mutex);
        const QString overridden = overrides().values.value(key).trimmed();
        if (!overridden.isEmpty())
            return overridden;
    }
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

std::optional<QString> AppConfig::essentialValuesMissing()
{
    const auto missingOf = [](const QStringList& keys) {
        QStringList missing;
        for (const QString& key : keys)
            if (!value(key))
                missing.append(key);
        return missing;
    };
    // What each gap stops: the sign-in service's two values signing in, the proxy every route of its own.
    const QStringList signIn = missingOf({BackendProjectURL, BackendAnonKey});
    const QStringList proxy = missingOf({ProxyBaseURL});
    QStringList stopped;
    if (!signIn.isEmpty())
        stopped.append(QStringLiteral("sign in without ") + listed(signIn));
    if (!proxy.isEmpty()) {
        stopped.append(QStringLiteral("answer, speak in its own voice, search the web or reach connected apps and the "
                                      "skill library without ")
                       + listed(proxy));
    }
    if (stopped.isEmpty())
        return std::nullopt;
    const QStringList missing = signIn + proxy;
    QStringList variables;
    for (const QString& key : missing)
        variables.append(QStringLiteral("KOLVI_") + key);
    return QStringLiteral("Kolvi can't %1: set %2 in %3 (or the environment variable%4 %5).")
        .arg(stopped.join(QStringLiteral(", and can't ")),
             missing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), filePath(),
             missing.size() == 1 ? QString() : QStringLiteral("s"), listed(variables));
}

} // namespace kolvi
