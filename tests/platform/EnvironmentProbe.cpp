// Takes the configuration from the environment as the program does at start, then prints what its
// own /proc/self/environ and its configuration hold.
#include "platform/AppConfig.h"

#include <QFile>

#include <cstdio>

using kolvi::AppConfig;

int main()
{
    AppConfig::takeEnvironment();
    QFile file(QStringLiteral("/proc/self/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray environment = file.readAll();
    const auto says = [](bool yes) { return yes ? "yes" : "no"; };
    std::printf("environ holds the key: %s\n", says(environment.contains("sk-probe-secret")));
    std::printf("environ holds the name: %s\n", says(environment.contains("KOLVI_")));
    std::printf("environ holds the rest: %s\n", says(environment.contains("PROBE_OTHER=kept")));
    std::printf("variable: %s\n", qgetenv("KOLVI_OpenAIAPIKey").constData());
    std::printf("configured: %s\n", AppConfig::value(AppConfig::OpenAIAPIKey).value_or("none").toUtf8().constData());
    for (const auto& [name, value] : AppConfig::environmentOverrides())
        std::printf("override: %s=%s\n", name.toUtf8().constData(), value.toUtf8().constData());
    return 0;
}
