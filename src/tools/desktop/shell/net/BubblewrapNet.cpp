#include "tools/desktop/shell/net/BubblewrapNet.h"

#include "tools/desktop/shell/net/CommandEnvironment.h"
#include "tools/desktop/shell/net/NetMounts.h"
#include "tools/desktop/shell/net/NetPlaces.h"
#include "tools/desktop/shell/net/ShellOutcome.h"
#include "tools/desktop/shell/net/WorkCheck.h"

#include <QCoroFuture>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kolvi {

namespace {

// The launcher's status, on which bubblewrap says whether the command ran.
constexpr int statusDescriptor = 3;

const QString emptyName = QStringLiteral("empty");
const QString standInsName = QStringLiteral("stand-ins");

// Enough of what a launch does to show that bubblewrap can start here: a namespace, mounts, a tmpfs.
QStringList probeArguments()
{
    return {QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"),
            QStringLiteral("--tmpfs"),   QDir::tempPath(),    QStringLiteral("--unshare-pid"),
            QStringLiteral("true")};
}

bool isEmptyRegularFile(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// A folder of this user's, that only this user may enter.
bool isOwnFolder(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Leaves a request of the command for the desktop in the folder the program reads once the command
// has ended; the program runs it outside the net only when it finds it harmless.
QByteArray standIn(const QString& program, const QString& handOvers)
{
    return QStringLiteral("#!/bin/bash\n"
                          "request=$(mktemp '%2/request.XXXXXX') || exit 1\n"
                          "{ printf '%s\\0' '%1' \"$PWD\"; [ $# -eq 0 ] || printf '%s\\0' \"$@\"; } > \"$request\"\n"
                          "echo '%1: handed to the desktop; it runs outside the net once this command has ended, "
                          "unless it needs the user'\\''s Allow.' >&2\n")
        .arg(program, handOvers)
        .toUtf8();
}

// Where the search for what runs later goes, and how deep: the user's projects a few levels, where
// repositories lie; the tools' caches to the checkouts and repositories tools keep there; a temp
// folder to a repository cloned right in it.
QList<WorkScan::Root> searchRoots(const QProcessEnvironment& environment)
{
    QList<WorkScan::Root> roots;
    for (const QString& entry : NetPlaces::writableRoots(environment))
        roots.append({entry, 6});
    for (const QString& cache : NetPlaces::toolCaches(environment))
        roots.append({cache, 3});
    for (const QString& temp : NetPlaces::tempFolders())
        roots.append({temp, 1});
    return roots;
}

struct Prepared {
    QStringList arguments;
    std::function<QString()> afterCommand;
};

// The command's mounts, and what runs later in the places it may write as they are now, to undo
// what it changes of that once it has ended; each search of those places starts from the last.
// Reads the file system: off the GUI thread.
Prepared prepare(const NetMounts::Folders& folders, const QProcessEnvironment& environment,
                 const std::shared_ptr<BubblewrapNet::LatestScan>& latest)
{
    const QStringList programs = NetPlaces::programFolders(environment);
    const auto check = std::make_shared<const WorkCheck>(WorkCheck::before(
        {searchRoots(environment), NetPlaces::writableRootsExcluded(environment) + QStringList{folders.net}, programs,
         NetPlaces::launcherFolder()},
        latest->load()));
    latest->store(check->scan());
    return {NetMounts::arguments(folders, environment, statusDescriptor, check->readOnly() + programs),
            [check, latest] {
                WorkCheck::Undone undone = check->undo();
                latest->store(std::move(undone.scan));
                return undone.told;
            }};
}

bool write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
    file.close();
    return written && file.setPermissions(permissions);
}

} // namespace

BubblewrapNet::BubblewrapNet(YorbDebugLog& log, Console::Sink console, QString program, QString filterProgram)
    : m_log(log)
    , m_console(std::move(console))
    , m_program(std::move(program))
    , m_filterProgram(std::move(filterProgram))
{
}

BubblewrapNet::~BubblewrapNet() = default;

QCoro::Task<ShellNetLaunch> BubblewrapNet::launch()
{
    if (!co_await works())
        co_return ShellNetLaunch::bare();
    std::optional<QString> cause = co_await build();
    if (cause) {
        m_broken = true;
        cause = co_await build();
    }
    if (cause)
        co_return ShellNetLaunch::unavailable(*cause);

    QTemporaryDir handOvers(m_folder->filePath(QStringLiteral("hand-over-XXXXXX")));
    if (!handOvers.isValid())
        co_return ShellNetLaunch::unavailable(QStringLiteral("no folder for the command's hand-overs could be made in ")
                                              + m_folder->path());
    handOvers.setAutoRemove(false);
    const NetMounts::Folders folders{m_folder->path(),
                                     m_folder->filePath(emptyName),
                                     m_folder->filePath(standInsName),
                                     handOvers.path(),
                                     handOversInside(),
                                     m_filter ? m_filter->sessionSocket() : QString(),
                                     m_filter ? m_filter->systemSocket() : QString()};
    const QProcessEnvironment environment = CommandEnvironment::forCommands();
    QFuture<Prepared> preparing = QtConcurrent::run(&prepare, folders, environment, m_latestScan);
    const Prepared prepared = co_await preparing;
    co_return ShellNetLaunch{ShellNetLaunch::Kind::underNet,
                             QStringList{m_program} + prepared.arguments + QStringList{QStringLiteral("--")},
                             statusDescriptor,
                             handOvers.path(),
                             NetMounts::credentialVariables(environment),
                             {},
                             prepared.afterCommand};
}

std::optional<QString> BubblewrapNet::setupFailure(const ShellNetLaunch& launch, const ShellOutcome& outcome)
{
    if (launch.kind != ShellNetLaunch::Kind::underNet || outcome.timedOut)
        return std::nullopt;
    // bubblewrap tells of the command's exit whenever the command ran, however it ended.
    if (!outcome.launchError && outcome.launcherStatus.contains("\"exit-code\""))
        return std::nullopt;
    m_broken = true;
    const QString said =
        outcome.launchError ? *outcome.launchError : QString::fromUtf8(outcome.standardError.kept).trimmed();
    return said.isEmpty() ? QStringLiteral("%1 ended with status %2").arg(m_program).arg(outcome.status) : said;
}

QCoro::Task<bool> BubblewrapNet::works()
{
    if (m_state == State::untried && QStandardPaths::findExecutable(m_program).isEmpty()) {
        m_state = State::fails;
        tell(QStringLiteral("it is not installed"));
    }
    if (m_state == State::untried) {
        QProcess probe;
        probe.setStandardInputFile(QProcess::nullDevice());
        const QStringList arguments = probeArguments();
        const bool started = co_await qCoro(probe).start(m_program, arguments);
        const bool finished = started && co_await qCoro(probe).waitForFinished(-1);
        m_state = finished && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 ? State::works
                                                                                                  : State::fails;
        if (m_state == State::fails)
            tell(started ? QString::fromLocal8Bit(probe.readAllStandardError()).trimmed() : probe.errorString());
    }
    co_return m_state == State::works;
}

void BubblewrapNet::tell(const QString& why)
{
    const QString line = QStringLiteral("Commands the agent runs without asking run without the net that hides your "
                                        "keys from them and keeps your start-up files as they are: bubblewrap (%1) "
                                        "could not start (%2). The README says how to get it.")
                             .arg(m_program, why);
    m_console(line);
    m_log.log(YorbDebugLog::Category::error, line);
}

bool BubblewrapNet::isWhole() const
{
    return m_folder && isOwnFolder(m_folder->path()) && isEmptyRegularFile(m_folder->filePath(emptyName))
        && QFileInfo(m_folder->filePath(standInsName)).isDir() && (!m_filter || m_filter->isWhole());
}

QCoro::Task<std::optional<QString>> BubblewrapNet::build()
{
    if (!m_broken && isWhole())
        co_return std::nullopt;
    m_filter.reset();
    m_folder.reset();
    if (const std::optional<QString> cause = makeFolder())
        co_return cause;
    m_broken = false;
    if (QStandardPaths::findExecutable(m_filterProgram).isEmpty()) {
        if (!std::exchange(m_toldNoFilter, true)) {
            const QString line = QStringLiteral("Commands the agent runs without asking reach no bus under the net: "
                                                "its filter (%1) is not installed. The README says how to get it.")
                                     .arg(m_filterProgram);
            m_console(line);
            m_log.log(YorbDebugLog::Category::error, line);
        }
        co_return std::nullopt;
    }
    m_filter = std::make_unique<BusFilter>(m_filterProgram);
    const QString folder = m_folder->path();
    const QProcessEnvironment environment = CommandEnvironment::forCommands();
    co_return co_await m_filter->start(folder, environment);
}

std::optional<QString> BubblewrapNet::makeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString parent = isOwnFolder(runtime) ? runtime : QDir::tempPath();
    m_folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/kolvi-net-XXXXXX"));
    if (!m_folder->isValid())
        return QStringLiteral("the net's folder could not be made in %1: %2").arg(parent, m_folder->errorString());
    const QString standIns = m_folder->filePath(standInsName);
    bool made = write(m_folder->filePath(emptyName), {}, QFileDevice::ReadOwner) && QDir().mkdir(standIns);
    for (const QString& program : NetMounts::handOverPrograms()) {
        made = made
            && write(standIns + QLatin1Char('/') + program, standIn(program, handOversInside()),
                     QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                         | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    if (!made)
        return QStringLiteral("the net's files could not be written in ") + m_folder->path();
    return std::nullopt;
}

QString BubblewrapNet::handOversInside() const
{
    return m_folder->filePath(QStringLiteral("hand-over"));
}

} // namespace kolvi
