#pragma once

#include "tools/desktop/ChildPipe.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace kolvi {

// The filter between the commands under the net and the session's and the system's buses
// (xdg-dbus-proxy): a socket for each bus through which a command reaches only the services and
// calls of the net's tables (NetTables), and starts none. It lives until this object goes, or
// until the program ends, whichever comes first: it ends when its end of a pipe closes.
class BusFilter : public QObject {
    Q_OBJECT
public:
    explicit BusFilter(QString program);
    ~BusFilter() override;

    // Starts the filter with its sockets in folder, for the buses the environment names that
    // exist; the cause when it could not start.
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
    // The filter runs detached: it ends when this end of its pipe closes.
    ChildPipe m_ready;
    QString m_session;
    QString m_system;
};

} // namespace kolvi
