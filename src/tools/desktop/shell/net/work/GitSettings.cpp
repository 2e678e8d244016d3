/*
 * Finds the settings in a git settings file that make git run a program, and can take them out, by
 * running git config on the bytes instead of parsing them here. git() does each run,
 * programSettings() keeps the settings WorkPlaces picks, and both public methods start from that
 * list. withoutPrograms edits a temporary copy key by key and lists the result again before
 * handing it back. An empty optional means failure, which differs from an empty list: a file
 * without such settings.
 */
#include "tools/desktop/shell/net/work/GitSettings.h"

#include "tools/netrules/WorkPlaces.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kolvi {

namespace {

// The limit of each wait, not of the run: starting, finishing and ending after a kill can add up
// to 30 seconds.
constexpr int gitMilliseconds = 10'000;

// A status of -1 means git was not found, did not start, took too long or crashed; its own exit
// codes begin at 0.
struct GitRun {
    int status = -1;
    QByteArray output;
};

// git on its own, reading no settings but the file it is given.
GitRun git(const QStringList& arguments, const QByteArray& input = {})
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (program.isEmpty())
        return {};
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Variables such as GIT_DIR would bring in other settings. The two set below begin with GIT_
    // as well, so they must come after this loop.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1StringView("GIT_")))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QStringLiteral("/"));
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Blocking, as documented: this runs on a worker thread.
    if (!process.waitForStarted(gitMilliseconds))
        return {};
    process.write(input);
    // git reads its input to the end, so without this it would wait until the time runs out.
    process.closeWriteChannel();
    if (!process.waitForFinished(gitMilliseconds) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(gitMilliseconds);
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput()};
}

struct Setting {
    QString key;
    QString value;
};

std::optional<QList<Setting>> programSettings(const QByteArray& bytes)
{
    const GitRun listed = git({QStringLiteral("config"), QStringLiteral("--file"), QStringLiteral("-"),
                               QStringLiteral("--null"), QStringLiteral("--list")},
                              bytes);
    if (listed.status != 0)
        return std::nullopt;
    QList<Setting> found;
    for (const QByteArray& line : listed.output.split('\0')) {
        // Each record is the key, a newline and the value: "core.pager\nless". Only the first
        // newline divides, so a value may hold more. A key without a value has no newline, and the
        // empty piece after the last NUL falls out by its empty key.
        const qsizetype newline = line.indexOf('\n');
        const QString key = QString::fromUtf8(newline < 0 ? line : line.first(newline));
        const QString value = newline < 0 ? QString() : QString::fromUtf8(line.sliced(newline + 1));
        if (!key.isEmpty() && WorkPlaces::runsProgram(key, value))
            found.append({key, value});
    }
    return found;
}

} // namespace

std::optional<QStringList> GitSettings::programs(const QByteArray& bytes)
{
    const std::optional<QList<Setting>> settings = programSettings(bytes);
    if (!settings)
        return std::nullopt;
    QStringList lines;
    for (const Setting& setting : *settings)
        lines << setting.key + QLatin1Char('=') + setting.value;
    return lines;
}

std::optional<QByteArray> GitSettings::withoutPrograms(const QByteArray& bytes)
{
    const std::optional<QList<Setting>> settings = programSettings(bytes);
    if (!settings)
        return std::nullopt;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return std::nullopt;
    for (const Setting& setting : *settings) {
        QStringList arguments{QStringLiteral("config"), QStringLiteral("--file"), copy.fileName(),
                              QStringLiteral("--unset-all"), setting.key};
        // Only values that begin with "!" after any blanks are removed for such a key: "!make"
        // goes, "status" stays.
        if (WorkPlaces::runsOnlyShellCommands(setting.key))
            arguments << QStringLiteral("^[[:space:]]*!");
        // 5: already gone with an earlier value of the same key.
        const int status = git(arguments).status;
        if (status != 0 && status != 5)
            return std::nullopt;
    }
    // git put a new file in the copy's place.
    QFile written(copy.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray cleaned = written.readAll();
    // The result counts only if git can read it and finds no such setting left in it.
    const std::optional<QList<Setting>> left = programSettings(cleaned);
    if (!left || !left->isEmpty())
        return std::nullopt;
    return cleaned;
}

} // namespace kolvi
