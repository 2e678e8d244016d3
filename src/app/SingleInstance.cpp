#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kolvi {

namespace {

const QByteArray reopenMessage = "reopen\n";

// The socket's address; false when the path is too long for one.
bool addressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

int localSocket()
{
    return socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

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

SingleInstance::~SingleInstance()
{
    for (QSocketNotifier* socket : findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        socket->setEnabled(false);
        close(int(socket->socket()));
    }
    if (m_listening >= 0)
        QFile::remove(m_socketPath);
}

bool SingleInstance::claim()
{
    if (askRunningInstance())
        return false;
    // Nobody answered: a socket file left by a crashed instance is stale.
    QFile::remove(m_socketPath);
    listen();
    return true;
}

bool SingleInstance::askRunningInstance() const
{
    // A local connection is made or refused at once, and the short message fits the socket's
    // buffer: nothing here waits for the other instance.
    sockaddr_un address;
    if (!addressOf(m_socketPath, address))
        return false;
    const int fd = localSocket();
    if (fd < 0)
        return false;
    // A full backlog means an instance is there, too busy yet to take the connection.
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
    if (answered)
        send(fd, reopenMessage.constData(), reopenMessage.size(), MSG_NOSIGNAL);
    close(fd);
    return answered;
}

// Without a socket the program runs without the single-instance guard rather than not at all.
void SingleInstance::listen()
{
    sockaddr_un address;
    if (!addressOf(m_socketPath, address))
        return;
    const int fd = localSocket();
    if (fd < 0)
        return;
    // Linux makes the socket's file with the socket's own mode: only this user can connect, from
    // the moment the file exists.
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return;
    }
    m_listening = fd;
    connect(new QSocketNotifier(fd, QSocketNotifier::Read, this), &QSocketNotifier::activated, this,
            &SingleInstance::acceptLaunches);
}

void SingleInstance::acceptLaunches()
{
    int fd = -1;
    while ((fd = accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
        auto* client = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client, &QSocketNotifier::activated, this,
                [this, client, received = std::make_shared<QByteArray>()] { readLaunch(client, *received); });
    }
}

// A launch says one line and hangs up.
void SingleInstance::readLaunch(QSocketNotifier* client, QByteArray& received)
{
    const int fd = int(client->socket());
    char buffer[64];
    ssize_t count = 0;
    while ((count = recv(fd, buffer, sizeof buffer, 0)) > 0)
        received.append(buffer, count);
    const bool hungUp = count == 0 || (errno != EAGAIN && errno != EINTR);
    const qsizetype lineEnd = received.indexOf('\n');
    if (lineEnd < 0 && !hungUp)
        return;
    if (received.first(lineEnd + 1) == reopenMessage)
        emit reopenRequested();
    client->setEnabled(false);
    close(fd);
    // No longer a socket of this instance's: it must not be closed again when the instance goes.
    client->setParent(nullptr);
    client->deleteLater();
}

} // namespace kolvi
