/*
 * Runs one filter process for the session and system buses and puts a relay in front of each
 * socket it opens. start picks the buses, launches the process, waits for its word on a pipe and
 * only then starts the relays. The two socket names are the shared state: an empty one means that
 * bus is left out, here and in isWhole. isWhole is meant to be asked after start has finished, and
 * the destructor kills a process that is still running.
 */
#include "tools/desktop/shell/net/bus/BusFilter.h"

#include "tools/netrules/NetTables.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPromise>
#include <QSocketNotifier>

namespace kolvi {

namespace {

// Where the filter listens for the relay in front of the socket the commands reach.
QString filtered(const QString& socket)
{
    // The filter gets this name and the relay the plain one, so for "session-bus" the folder holds
    // "session-bus" and "session-bus-filtered".
    return socket + QStringLiteral("-filtered");
}

// The descriptor number the filter is told to report on.
constexpr int readyDescriptor = 3;

// A bus as the environment names it, when it is there to be filtered.
QString reachable(const QString& address)
{
    static const QLatin1StringView path("unix:path=");
    // Only the part up to the first comma is a path: "unix:path=/run/x,guid=1" is checked as
    // "/run/x". Addresses of another form can't be checked this way and pass as they are.
    if (address.startsWith(path))
        return QFileInfo::exists(address.mid(path.size()).section(QLatin1Char(','), 0, 0)) ? address : QString();
    return address;
}

} // namespace

BusFilter::BusFilter(QString program, Clock& clock) : m_program(std::move(program)), m_clock(clock)
{
}

BusFilter::~BusFilter()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // Ended now, so nothing of it outlives its folder; the process is let go once it has ended.
    QProcess* process = m_process.release();
    // Destroying a running QProcess would block until it ended, so ownership is released and the
    // process object deletes itself later. It is its own receiver, because this object is gone by
    // then.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

QStringList BusFilter::arguments(const QString& address, const QString& socket, bool isSession)
{
    QStringList arguments{address, socket, QStringLiteral("--filter")};
    for (const NetTables::BusService& service :
         isSession ? NetTables::sessionBusServices() : NetTables::systemBusServices()) {
        // A service without listed calls may be talked to as a whole; one with two listed calls
        // gets two --call rules and no --talk, which would open the rest of it.
        if (service.calls.isEmpty())
            arguments << QStringLiteral("--talk=") + service.name;
        for (const QString& call : service.calls)
            arguments << QStringLiteral("--call=") + service.name + QLatin1Char('=') + call;
    }
    return arguments;
}

QCoro::Task<std::optional<QString>> BusFilter::start(QString folder, QProcessEnvironment environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString session = reachable(environment.value(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        runtime.isEmpty() ? QString() : QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus")));
    const QString system = reachable(environment.value(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                                                       QStringLiteral("unix:path=/run/dbus/system_bus_socket")));
    QStringList arguments;
    if (!session.isEmpty()) {
        // The name is set before anything runs, so after a failed start isWhole still expects a
        // running filter and answers false.
        m_session = folder + QStringLiteral("/session-bus");
        arguments << BusFilter::arguments(session, filtered(m_session), true);
    }
    if (!system.isEmpty()) {
        m_system = folder + QStringLiteral("/system-bus");
        arguments << BusFilter::arguments(system, filtered(m_system), false);
    }
    // No bus to filter counts as success: no process or relay exists, and isWhole then answers
    // true.
    if (m_session.isEmpty() && m_system.isEmpty())
        co_return std::nullopt;

    // Its complaints go where the program's own go.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_program);
    // The one process serves both buses; each address is followed by its own socket and rules, so
    // the two groups must not be mixed.
    m_process->setArguments(QStringList{QStringLiteral("--fd=%1").arg(readyDescriptor)} + arguments);
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The pipe is never open to any other program this one starts meanwhile: only the filter gets
    // its end, as it starts.
    if (!m_ready.attach(*m_process, readyDescriptor, {}))
        co_return QStringLiteral("no pipe to the bus filter could be made");

    // Woken when the filter wrote, ended or could not start, or when it took too long.
    auto woken = std::make_shared<QPromise<void>>();
    woken->start();
    // Several of the events below can occur, so only the first finishes the promise. It is shared
    // because the process's connections outlast this coroutine and may call wake again much later.
    const auto wake = [woken] {
        if (!woken->future().isFinished())
            woken->finish();
    };
    QSocketNotifier ready(m_ready.descriptor(), QSocketNotifier::Read);
    connect(&ready, &QSocketNotifier::activated, this, wake);
    // childStarted is called here or on FailedToStart, so the pipe learns of the launch attempt's
    // end either way.
    connect(m_process.get(), &QProcess::started, this, [this] { m_ready.childStarted(); });
    connect(m_process.get(), &QProcess::errorOccurred, this, [this, wake](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            m_ready.childStarted();
        wake();
    });
    const TimerHandle limit = m_clock.schedule(startLimit, this, wake);
    m_process->start(QIODevice::ReadOnly);
    QFuture<void> wakes = woken->future();
    co_await wakes;

    // Waking doesn't tell which event came, so the cause is worked out from the state: a failed
    // launch first, then a pipe with nothing on it, where a process still running means the time
    // ran out.
    if (m_process->state() == QProcess::NotRunning && m_process->error() == QProcess::FailedToStart)
        co_return QStringLiteral("the bus filter %1 could not start: %2").arg(m_program, m_process->errorString());
    if (m_ready.readAvailable().isEmpty()) {
        if (m_process->state() == QProcess::NotRunning)
            co_return QStringLiteral("the bus filter %1 ended before its sockets were ready").arg(m_program);
        co_return QStringLiteral("the bus filter %1 did not get its sockets ready within %2 seconds")
            .arg(m_program)
            .arg(startLimit.count());
    }
    // Relays start only now because the filtered sockets they pass clients on to must exist first.
    for (const QString& socket : {m_session, m_system}) {
        if (socket.isEmpty())
            continue;
        auto& relay = m_relays.emplace_back(std::make_unique<BusRelay>());
        if (const std::optional<QString> cause = relay->start(socket, filtered(socket)))
            co_return cause;
    }
    co_return std::nullopt;
}

bool BusFilter::isWhole() const
{
    // The process matters only if a bus was chosen. A closed pipe counts as an end too, even if
    // QProcess has not noticed the exit yet.
    if ((!m_session.isEmpty() || !m_system.isEmpty())
        && (m_ready.isClosedByChild() || !m_process || m_process->state() == QProcess::NotRunning))
        return false;
    for (const std::unique_ptr<BusRelay>& relay : m_relays) {
        if (!relay->isRunning())
            return false;
    }
    for (const QString& socket : {m_session, m_system}) {
        // Both names are needed: clients reach the first, and the relay reaches the filter through
        // the second.
        if (!socket.isEmpty() && !(QFileInfo::exists(socket) && QFileInfo::exists(filtered(socket))))
            return false;
    }
    return true;
}

} // namespace kolvi
