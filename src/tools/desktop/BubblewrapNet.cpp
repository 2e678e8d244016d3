/*
 * Builds the bubblewrap command prefix under which a command sees the whole system, but with
 * secrets in the home folder hidden and files that run later read-only. Asking for a launcher
 * first probes once whether bubblewrap can start, then makes sure an empty file exists to cover
 * secret files with, then works out the mounts on a worker thread. A failure in the first two
 * steps is told once, remembered in the state, and yields no launcher from then on.
 */
#include "tools/desktop/BubblewrapNet.h"

#include "tools/shellrisk/HomeProtectedPaths.h"

#include <QCoroFuture>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <sys/stat.h>

namespace kolvi {

namespace {

const QString emptyName = QStringLiteral("empty");

// The system bound as it is, devices included, since a command may use any of them.
const QStringList systemAsItIs{QStringLiteral("--dev-bind"), QStringLiteral("/"), QStringLiteral("/")};

// Enough of what a launch does to show that bubblewrap can start here: a namespace, mounts, a tmpfs.
QStringList probeArguments()
{
    return systemAsItIs + QStringList{QStringLiteral("--tmpfs"), QDir::tempPath(), QStringLiteral("true")};
}

// Uses lstat so that a symbolic link is not accepted, even when it points to an empty file.
bool isEmptyRegularFile(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// What hides one existing secret: an empty folder over a folder, the empty file over anything else.
QStringList hide(const QString& path, const QString& empty)
{
    const QFileInfo info(path);
    // A missing path gets no mount: bubblewrap would have to create a mount point, and with the
    // real root bound that would appear in the user's home.
    if (!info.exists())
        return {};
    if (info.isDir())
        return {QStringLiteral("--tmpfs"), path};
    return {QStringLiteral("--ro-bind"), empty, path};
}

// Parents come before what lies in them, so a later mount is not covered by an earlier one.
QList<HomeProtectedPaths::Location> byPath()
{
    QList<HomeProtectedPaths::Location> locations = HomeProtectedPaths::locations();
    // A path sorts before any longer path that starts with it, so "a" comes before "a/b".
    std::sort(locations.begin(), locations.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return locations;
}

} // namespace

BubblewrapNet::BubblewrapNet(YorbDebugLog& log, Console::Sink console, QString program)
    : m_log(log)
    , m_console(std::move(console))
    , m_program(std::move(program))
{
}

QCoro::Task<std::optional<QStringList>> BubblewrapNet::launcher()
{
    if (!co_await works())
        co_return std::nullopt;
    const std::optional<QString> empty = emptyFile();
    // Telling this failure also moves the state to fails, so later calls stop at works() and do
    // not try the file again.
    if (!empty) {
        tellFailure(QStringLiteral("no empty file to hide secret files behind could be made"));
        co_return std::nullopt;
    }
    // The mounts are worked out anew for each launch, so files that have appeared since the last
    // one are covered. The worker gets only paths, not this object.
    const QStringList mounts =
        co_await QtConcurrent::run(&BubblewrapNet::mountArguments, QDir::homePath(), *empty, m_emptyFolder->path());
    // The caller's command goes after "--", which ends bubblewrap's own options, so a command's
    // dashes are not read as more of them.
    co_return QStringList{m_program} + mounts + QStringList{QStringLiteral("--")};
}

QCoro::Task<bool> BubblewrapNet::works()
{
    // Telling the failure changes the state, so the probe below is skipped when the program is not
    // found.
    if (m_state == State::untried && QStandardPaths::findExecutable(m_program).isEmpty())
        tellFailure(QStringLiteral("it is not installed"));
    if (m_state == State::untried) {
        QProcess probe;
        // Without this the probe would be given an open input pipe instead of an immediate end of
        // input.
        probe.setStandardInputFile(QProcess::nullDevice());
        const bool started = co_await qCoro(probe).start(m_program, probeArguments());
        const bool finished = started && co_await qCoro(probe).waitForFinished(-1);
        // A program that never started has written no error output, so its reason comes from
        // QProcess; otherwise bubblewrap's own message is used.
        if (finished && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            m_state = State::works;
        else
            tellFailure(started ? QString::fromLocal8Bit(probe.readAllStandardError()).trimmed() : probe.errorString());
    }
    co_return m_state == State::works;
}

void BubblewrapNet::tellFailure(const QString& why)
{
    if (m_state == State::fails)
        return;
    m_state = State::fails;
    const QString line = QStringLiteral("Commands the agent runs without asking run without the net that hides your "
                                        "keys from them and keeps your start-up files as they are: bubblewrap (%1) "
                                        "could not start (%2). The README says how to get it.")
                             .arg(m_program, why);
    m_console(line);
    m_log.log(YorbDebugLog::Category::error, line);
}

std::optional<QString> BubblewrapNet::emptyFile()
{
    if (!m_emptyFolder || !m_emptyFolder->isValid())
        m_emptyFolder = std::make_unique<QTemporaryDir>();
    if (!m_emptyFolder->isValid())
        return std::nullopt;
    const QString path = m_emptyFolder->filePath(emptyName);
    // The file is checked again on each call, since anything other than an empty regular file
    // would show its content in place of the secrets.
    if (isEmptyRegularFile(path))
        return path;
    QFile::remove(path);
    QFile file(path);
    // NewOnly makes the open fail if something still stands at the path, so nothing already there
    // is reused.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    file.close();
    file.setPermissions(QFileDevice::ReadOwner);
    return path;
}

QStringList BubblewrapNet::mountArguments(const QString& homePath, const QString& empty, const QString& emptyFolder)
{
    const QDir home(homePath);
    const QList<HomeProtectedPaths::Location> locations = byPath();
    QStringList arguments = systemAsItIs;
    // Read-only binds come before the hiding mounts. In the other order, binding a folder over
    // itself would bring back a secret already hidden inside it.
    for (const HomeProtectedPaths::Location& location : locations) {
        const QString path = home.filePath(location.path);
        if (location.runsLater && QFileInfo::exists(path))
            arguments << QStringLiteral("--ro-bind") << path << path;
    }
    for (const HomeProtectedPaths::Location& location : locations) {
        if (!location.holdsSecrets)
            continue;
        const QString path = home.filePath(location.path);
        if (location.sharedEntries.isEmpty()) {
            arguments << hide(path, empty);
            continue;
        }
        // With shared entries the folder itself stays visible and its other entries are hidden one
        // by one: if it holds x and y and only x is shared, just y is covered. Hidden and System
        // are needed so that dot files and special files are listed too.
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            if (!HomeProtectedPaths::isShared(location, entry))
                arguments << hide(QDir(path).filePath(entry), empty);
        }
    }
    // Last, so that the empty file is out of every command's reach.
    arguments << QStringLiteral("--tmpfs") << emptyFolder;
    return arguments;
}

} // namespace kolvi
