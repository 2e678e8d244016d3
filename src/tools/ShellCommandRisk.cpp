#include "tools/ShellCommandRisk.h"

#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

namespace {

bool anyBeginsWith(const QStringList& commands, std::initializer_list<QLatin1StringView> prefixes)
{
    return std::any_of(commands.begin(), commands.end(), [&](const QString& command) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](QLatin1StringView prefix) { return command.startsWith(prefix); });
    });
}

bool changesPermissionsRecursively(const QStringList& commands)
{
    return std::any_of(commands.begin(), commands.end(), [](const QString& command) {
        const bool changesOwnership =
            command.startsWith(QLatin1StringView("chmod ")) || command.startsWith(QLatin1StringView("chown "));
        return changesOwnership && command.contains(QLatin1StringView("-r"));
    });
}

} // namespace

QStringList ShellCommandRisk::simpleCommands(const QString& command)
{
    // "$(" needs no pattern of its own: splitting at "(" leaves a harmless "$" on the piece before.
    static const QRegularExpression separators(QStringLiteral("[;&|\\n(`]"));
    QStringList pieces;
    for (const QString& piece : command.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

std::optional<QString> ShellCommandRisk::reason(const QString& command)
{
    const QString lowered = command.toLower();
    const QStringList commands = simpleCommands(lowered);

    if (lowered.contains(QLatin1StringView("rm ")) || lowered.contains(QLatin1StringView("rm\t")))
        return QStringLiteral("This command will permanently delete files.");
    if (lowered.contains(QLatin1StringView("rmdir ")))
        return QStringLiteral("This command will remove a directory.");
    if (anyBeginsWith(commands, {QLatin1StringView("sudo ")}))
        return QStringLiteral("This command runs with administrator privileges.");
    if (lowered.contains(QLatin1StringView("diskutil")) || lowered.contains(QLatin1StringView("shred "))
        || anyBeginsWith(commands, {QLatin1StringView("dd "), QLatin1StringView("mkfs")}))
        return QStringLiteral("This command modifies disk volumes or irreversibly erases data.");
    if (command.contains(QLatin1StringView(" > ")) && !command.contains(QLatin1StringView(" >> "))
        && !command.contains(QLatin1StringView("/dev/null")))
        return QStringLiteral("This command will overwrite a file's contents using a shell redirect.");
    if (anyBeginsWith(commands, {QLatin1StringView("truncate ")}))
        return QStringLiteral("This command will erase a file's contents.");
    if (changesPermissionsRecursively(commands))
        return QStringLiteral("This command will recursively change file permissions.");
    return std::nullopt;
}

} // namespace kolvi
