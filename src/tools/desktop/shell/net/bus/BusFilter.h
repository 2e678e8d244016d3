#pragma once

#include "platform/Clock.h"
#include "tools/desktop/posix/ChildPipe.h"
#include "tools/desktop/shell/net/bus/BusRelay.h"

#include <QCoroTask>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kolvi {

// The filter between the commands under the net and the session's and the system's buses
// (xdg-dbus-proxy): a socket for each bus through which a command reaches only the services and
// calls of the net's tables (NetTables), and starts none. A relay (BusRelay) in front of each
// socket lets every client's authentication through to it. It lives until this object goes, or
// until the program ends, whichever comes first: it ends when its end of a pipe closes.
class BusFilter : public QObject {
    Q_OBJECT
public:
    // How long the filter may take to say its sockets are ready.
    static constexpr std::chrono::seconds startLimit{5};

    BusFilter(QString program, Clock& clock);
    ~BusFilter() override;

    // Starts the filter with its sockets in folder, for the buses the environment names that
    // exist; the cause when it could not start, or did not within startLimit.
    QCoro::Task<std::optional<QString>> start(QString folder, QProcessEnvironment environment);
    // Whether the filter still runs and its sockets are still there.
    bool isWhole() const;
    // The filter's sockets; empty: the bus is not there, or not filtered.
    QString sessionSocket() const { return m_session; }
    QString systemSocket() const { return m_system; }

    // The filter's arguments for a bus: its address, the socket, and the rules of its services.
    static QStringList arguments(const QString& address, const QString& socket, bool isSession);

private:
    QString m_program;
    Clock& m_clock;
    std::unique_ptr<QProcess> m_process;
    // The filter tells on its end that its sockets are ready, and ends when this end closes.
    ChildPipe m_ready;
    QString m_session;
    QString m_system;
    std::vector<std::unique_ptr<BusRelay>> m_relays;
};

} // namespace kolvi
