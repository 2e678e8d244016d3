#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace kolvi {

namespace {
const QByteArray reopenMessage = "reopen\n";
} // namespace

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/kolvi.sock");
    return QDir::tempPath() + QStringLiteral("/kolvi-%1.sock").arg(getuid());
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

bool SingleInstance::claim()
{
    if (askRunningInstance())
        return false;
    // Nobody answered: a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(m_socketPath);
    return listen();
}

bool SingleInstance::askRunningInstance()
{
    // A local connection is made or refused at once, and the short message fits the socket's
    // buffer: nothing here waits for the other instance.
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
    socket.write(reopenMessage);
    socket.flush();
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return true; // run without the single-instance guard rather than not at all
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->canReadLine() && client->readLine() == reopenMessage)
                    emit reopenRequested();
            });
        }
    });
    return true;
}

} // namespace kolvi
