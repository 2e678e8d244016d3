#include "tools/desktop/shell/net/BubblewrapNet.h"

#include "tools/desktop/posix/FolderRemoval.h"
#include "tools/desktop/shell/net/NetFailure.h"
#include "tools/desktop/shell/net/ShellOutcome.h"
#include "tools/desktop/shell/net/bus/BusFilter.h"
#include "tools/desktop/shell/net/places/CommandEnvironment.h"
#include "tools/desktop/shell/net/places/NetMounts.h"
#include "tools/desktop/shell/net/places/NetPlaces.h"
#include "tools/desktop/shell/net/work/WorkCheck.h"

#include <QCoroFuture>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kolvi {

namespace {

// The launcher's status, on which bubblewrap says whether the command ran.
constexpr int statusDescriptor = 3;

const QString emptyName = QStringLiteral("empty");
const QString standInsName = QStringLiteral("stand-ins");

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

// A new folder of this user's alone, named from the pattern's end of X's; empty when none could be made.
QString newFolder(const QString& pattern)
{
    QByteArray path = QFile::encodeName(pattern);
    return ::mkdtemp(path.data()) ? QFile::decodeName(path) : QString();
}

// Leaves a request of the command for the desktop in the folder the program reads once the command
// has ended; the program runs it outside the net only when it finds it harmless or the user allows it.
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

struct BubblewrapNet::Built {
    // The net's own folder; empty until made.
    QString folder;
    std::unique_ptr<BusFilter> filter;

    Built() = default;
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
    ~Built()
    {
        // The filter ends first, so it takes nothing away while the folder goes.
        filter.reset();
        if (!folder.isEmpty())
            FolderRemoval::remove(folder);
    }

    QString filePath(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QString handOversInside() const { return filePath(QStringLiteral("hand-over")); }

    // Makes the folder with the empty file and the stand-ins: the cause when it can't.
    std::optional<QString> make()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString parent = isOwnFolder(runtime) ? runtime : QDir::tempPath();
        folder = newFolder(parent + QStringLiteral("/kolvi-net-XXXXXX"));
        if (folder.isEmpty())
            return QStringLiteral("the net's folder could not be made in %1: %2")
                .arg(parent, QString::fromLocal8Bit(std::strerror(errno)));
        const QString standIns = filePath(standInsName);
        bool made = write(filePath(emptyName), {}, QFileDevice::ReadOwner) && QDir().mkdir(standIns);
        for (const QString& program : NetMounts::handOverPrograms()) {
            made = made
                && write(standIns + QLatin1Char('/') + program, standIn(program, handOversInside()),
                         QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
        }
        if (!made)
            return QStringLiteral("the net's files could not be written in ") + folder;
        return std::nullopt;
    }

    bool isWhole() const
    {
        return isOwnFolder(folder) && isEmptyRegularFile(filePath(emptyName))
            && QFileInfo(filePath(standInsName)).isDir() && (!filter || filter->isWhole());
    }
};

BubblewrapNet::BubblewrapNet(YorbDebugLog& log, Clock& clock, Console::Sink console, QString program,
                             QString filterProgram)
    : m_log(log)
    , m_clock(clock)
    , m_console(std::move(console))
    , m_program(std::move(program))
    , m_filterProgram(std::move(filterProgram))
{
}

BubblewrapNet::~BubblewrapNet() = default;

QCoro::Task<ShellNetLaunch> BubblewrapNet::launch()
{
    // One launch at a time: a second one builds on what the first made, never beside it or under it.
    while (m_launching) {
        QFuture<void> earlier = m_launching->future();
        co_await earlier;
    }
    const auto launching = std::make_shared<QPromise<void>>();
    launching->start();
    m_launching = launching;
    ShellNetLaunch launch = co_await launchNow();
    m_launching.reset();
    launching->finish();
    co_return launch;
}

QCoro::Task<ShellNetLaunch> BubblewrapNet::launchNow()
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

    const std::shared_ptr<Built> built = m_built;
    const QString handOvers = newFolder(built->filePath(QStringLiteral("hand-over-XXXXXX")));
    if (handOvers.isEmpty())
        co_return ShellNetLaunch::unavailable(QStringLiteral("no folder for the command's hand-overs could be made in ")
                                              + built->folder);
    const NetMounts::Folders folders{built->folder,
                                     built->filePath(emptyName),
                                     built->filePath(standInsName),
                                     handOvers,
                                     built->handOversInside(),
                                     built->filter ? built->filter->sessionSocket() : QString(),
                                     built->filter ? built->filter->systemSocket() : QString()};
    const QProcessEnvironment environment = CommandEnvironment::forCommands();
    QFuture<Prepared> preparing = QtConcurrent::run(&prepare, folders, environment, m_latestScan);
    const Prepared prepared = co_await preparing;
    co_return ShellNetLaunch{ShellNetLaunch::Kind::underNet,
                             QStringList{m_program} + prepared.arguments + QStringList{QStringLiteral("--")},
                             statusDescriptor,
                             handOvers,
                             NetMounts::credentialVariables(environment),
                             {},
                             built,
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
    if (outcome.launchError)
        return *outcome.launchError;
    const QString said = QString::fromUtf8(outcome.standardError.kept).trimmed();
    return said.isEmpty() ? QStringLiteral("%1 ended with status %2").arg(m_program).arg(outcome.status)
                          : NetFailure::whyNotForCommand(said);
}

QCoro::Task<bool> BubblewrapNet::works()
{
    if (m_state == State::untried && QStandardPaths::findExecutable(m_program).isEmpty()) {
        m_state = State::fails;
        tell(QStringLiteral("it is not installed; install Debian's bubblewrap package, as scripts/setup does"));
    }
    if (m_state == State::untried) {
        QFuture<QStringList> probing = QtConcurrent::run(&NetMounts::probeArguments);
        QStringList arguments = co_await probing;
        arguments << QStringLiteral("true");
        QProcess probe;
        probe.setStandardInputFile(QProcess::nullDevice());
        const bool started = co_await qCoro(probe).start(m_program, arguments);
        const bool finished = started && co_await qCoro(probe).waitForFinished(-1);
        m_state = finished && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 ? State::works
                                                                                                  : State::fails;
        if (m_state == State::fails)
            tell(started ? NetFailure::whyNoNet(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed())
                         : probe.errorString());
    }
    co_return m_state == State::works;
}

void BubblewrapNet::tell(const QString& why)
{
    const QString line = QStringLiteral("Commands the agent runs without asking run without the net that hides your "
                                        "keys from them and keeps your start-up files as they are: bubblewrap (%1) "
                                        "could not start: %2. The README says more of the net.")
                             .arg(m_program, why);
    m_console(line);
    m_log.log(YorbDebugLog::Category::error, line);
}

bool BubblewrapNet::isWhole() const
{
    return m_built && m_built->isWhole();
}

QCoro::Task<std::optional<QString>> BubblewrapNet::build()
{
    if (!m_broken && isWhole())
        co_return std::nullopt;
    // A command still running under the last net keeps it until the command ends.
    m_built.reset();
    const auto built = std::make_shared<Built>();
    if (const std::optional<QString> cause = built->make())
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
        m_built = built;
        co_return std::nullopt;
    }
    built->filter = std::make_unique<BusFilter>(m_filterProgram, m_clock);
    const QString folder = built->folder;
    const QProcessEnvironment environment = CommandEnvironment::forCommands();
    const std::optional<QString> cause = co_await built->filter->start(folder, environment);
    if (cause)
        co_return cause;
    m_built = built;
    co_return std::nullopt;
}

} // namespace kolvi
