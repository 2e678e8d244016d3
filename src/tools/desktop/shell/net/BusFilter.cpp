/*
 * Runs one filter process in front of the session and system buses, with a relay before each of
 * its sockets. start() turns the environment's bus addresses and the rule tables into one command
 * line, waits on a pipe until the filter reports its sockets ready, and only then starts the
 * relays. A command connects to the relay's path; the filter listens at the same path with a
 * suffix. isWhole() later judges from the pipe, the relays and the socket files whether all of
 * this still stands.
 */
#include "tools/desktop/shell/net/BusFilter.h"

#include "tools/netrules/NetTables.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

namespace kolvi {

namespace {

// Where the filter listens for the relay in front of the socket the commands reach.
QString filtered(const QString& socket)
{
    return socket + QStringLiteral("-filtered");
}

// A bus as the environment names it, when it is there to be filtered.
QString reachable(const QString& address)
{
    static const QLatin1StringView path("unix:path=");
    // Only the file part is looked up: "unix:path=/run/user/1000/bus,guid=1" is checked as
    // /run/user/1000/bus but returned whole. An address of another form passes unchecked, and an
    // empty one stays empty, which start() reads as no such bus.
    if (address.startsWith(path))
        return QFileInfo::exists(address.mid(path.size()).section(QLatin1Char(','), 0, 0)) ? address : QString();
    return address;
}

} // namespace

BusFilter::BusFilter(QString program) : m_program(std::move(program))
{
}

BusFilter::~BusFilter() = default;

QStringList BusFilter::arguments(const QString& address, const QString& socket, bool isSession)
{
    QStringList arguments{address, socket, QStringLiteral("--filter")};
    for (const NetTables::BusService& service :
         isSession ? NetTables::sessionBusServices() : NetTables::systemBusServices()) {
        // A service without listed calls is opened as a whole; one with calls gets a rule for each
        // and no --talk, which would open the rest too.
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
    // m_session and m_system stay empty for a bus that can't be reached, and the code below and
    // isWhole() skip it by that.
    if (!session.isEmpty()) {
        m_session = folder + QStringLiteral("/session-bus");
        arguments << BusFilter::arguments(session, filtered(m_session), true);
    }
    if (!system.isEmpty()) {
        m_system = folder + QStringLiteral("/system-bus");
        arguments << BusFilter::arguments(system, filtered(m_system), false);
    }
    // Without a bus there is nothing to filter: this counts as success, with no process and no
    // relay.
    if (m_session.isEmpty() && m_system.isEmpty())
        co_return std::nullopt;

    // Its complaints go where the program's own go.
    QProcess process;
    process.setProgram(m_program);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // The filter tells on this descriptor that its sockets are ready, and ends when this end closes.
    const int writingEnd = m_ready.openForDetached();
    if (writingEnd < 0)
        co_return QStringLiteral("no pipe to the bus filter could be made");
    process.setArguments(QStringList{QStringLiteral("--fd=%1").arg(writingEnd)} + arguments);
    const bool started = process.startDetached();
    m_ready.childStarted();
    if (!started)
        co_return QStringLiteral("the bus filter %1 could not start: %2").arg(m_program, process.errorString());
    // Woken when the filter wrote, or ended.
    QSocketNotifier ready(m_ready.descriptor(), QSocketNotifier::Read);
    co_await qCoro(&ready, &QSocketNotifier::activated);
    // The notifier also fires at end of file, so an empty read means the filter closed its end
    // without reporting.
    if (m_ready.readAvailable().isEmpty())
        co_return QStringLiteral("the bus filter %1 ended before its sockets were ready").arg(m_program);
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
    // The pipe counts only when a bus was set up, since otherwise no filter was started.
    if ((!m_session.isEmpty() || !m_system.isEmpty()) && m_ready.isClosedByChild())
        return false;
    for (const std::unique_ptr<BusRelay>& relay : m_relays) {
        if (!relay->isRunning())
            return false;
    }
    for (const QString& socket : {m_session, m_system}) {
        // A process can go on listening after its socket file was deleted, but nobody can connect
        // by that path any more, so both files must exist.
        if (!socket.isEmpty() && !(QFileInfo::exists(socket) && QFileInfo::exists(filtered(socket))))
            return false;
    }
    return true;
}

} // namespace kolvi
