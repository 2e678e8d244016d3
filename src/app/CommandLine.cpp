/*
 * Scans the whole argument list for help or version before complaining, so a known option wins
 * over an unknown one wherever it stands. With several known ones the first decides; with no
 * arguments the program starts.
 */
#include "app/CommandLine.h"

#include "platform/AppConfig.h"

namespace kolvi {

namespace {

QString helpText()
{
    // The four-argument arg() fills all places in one pass, so a percent sign in the file path
    // isn't taken for a place; %2 is filled twice.
    return QStringLiteral("Usage: kolvi [--help] [--version]\n"
                          "Kolvi, a desktop AI companion. It lives in the tray: hold Ctrl+Alt and speak.\n"
                          "\n"
                          "  -h, --help     Show this help and exit.\n"
                          "  -v, --version  Show the version and exit.\n"
                          "\n"
                          "Kolvi needs an X11 session, a sign-in service and its proxy endpoint. Three values point\n"
                          "at the services:\n"
                          "  %2      the proxy endpoint's base address\n"
                          "  %3 the sign-in service's address\n"
                          "  %4    the sign-in service's public key\n"
                          "Set them as Key=value lines in %1\n"
                          "or as the environment variables KOLVI_<Key> (KOLVI_%2, ...); see the README.\n")
        .arg(AppConfig::filePath(), AppConfig::ProxyBaseURL, AppConfig::BackendProjectURL, AppConfig::BackendAnonKey);
}

} // namespace

std::optional<CommandLine::Answer> CommandLine::answer(const QStringList& arguments)
{
    // mid(1) leaves out the program's own name.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Answer{helpText()};
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            return Answer{
                QStringLiteral("Kolvi %1\n").arg(AppConfig::value(AppConfig::Version, QStringLiteral("unknown")))};
    }
    // "kolvi --foo --help" has already returned with exit code 0; "kolvi --foo" gets here and ends
    // with 2, naming the first argument.
    if (arguments.size() > 1)
        return Answer{QStringLiteral("kolvi: unknown option \"%1\"\n\n").arg(arguments[1]) + helpText(), 2};
    return std::nullopt;
}

} // namespace kolvi
