#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/file.h>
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

// The folder exists (made if missing) as a directory of the user's own that no one else may use.
bool isPrivateFolder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // Not followed if it is a link: the folder itself is checked, not what it points at.
    const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    const bool own = fstat(fd, &info) == 0 && info.st_uid == getuid()
        && ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0 || fchmod(fd, S_IRWXU) == 0);
    close(fd);
    return own;
}

} // namespace

QString SingleInstance::defaultFolder(const Console::Sink& console)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    QString folder = QDir::tempPath() + QStringLiteral("/kolvi-%1").arg(getuid());
    if (isPrivateFolder(folder))
        return folder;
    console(QStringLiteral("⚠️ Kolvi: %1 is not a folder of this user's alone; starting without looking for a "
                           "Kolvi already running")
                .arg(folder));
    return {};
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_lockPath(folder.isEmpty() ? QString() : folder + QStringLiteral("/kolvi.lock"))
    , m_socketPath(folder.isEmpty() ? QString() : folder + QStringLiteral("/kolvi.sock"))
{
}

SingleInstance::~SingleInstance()
{
    for (QSocketNotifier* socket : findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        socket->setEnabled(false);
        close(int(socket->socket()));
    }
    // The socket goes before the lock: a launch that takes the lock next finds none of ours.
    if (m_listening >= 0)
        QFile::remove(m_socketPath);
    if (m_lock >= 0)
        close(m_lock);
}

SingleInstance::Claim SingleInstance::claim()
{
    // Made before the lock is taken, so that the lock is held with no one listening for the least
    // time: a launch finding it taken then finds this one listening, but when the two came within
    // microseconds of each other.
    const int fd = privateSocket();
    if (!takeLock()) {
        if (fd >= 0)
            close(fd);
        return askRunningInstance() ? Claim::reopened : Claim::runningElsewhere;
    }
    listen(fd);
    return Claim::claimed;
}

// False only when another instance holds the lock: without a lock to take the program runs
// unchecked rather than not at all.
bool SingleInstance::takeLock()
{
    if (m_lockPath.isEmpty())
        return true;
    // Kept open for the run, and by no program this one starts: the lock goes with the instance.
    m_lock =
        open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_lock < 0 || flock(m_lock, LOCK_EX | LOCK_NB) == 0)
        return true;
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(m_lock);
    m_lock = -1;
    return !heldElsewhere;
}

void SingleInstance::askOnceListening(Clock& clock, std::function<void(bool)> done)
{
    constexpr std::chrono::milliseconds interval{20};
    const std::chrono::milliseconds until = clock.monotonic() + listeningPatience;
    m_asking = clock.repeat(interval, this, [this, &clock, until, done = std::move(done)] {
        const bool asked = askRunningInstance();
        if (!asked && clock.monotonic() < until)
            return;
        // Cancelling may free this work and what it holds: what is called after it is a copy.
        const std::function<void(bool)> finish = done;
        m_asking.cancel();
        finish(asked);
    });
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

// Linux makes the socket's file with the socket's own mode: only this user can connect, from the
// moment the file exists. -1 when there is no socket to make.
int SingleInstance::privateSocket() const
{
    sockaddr_un address;
    if (!addressOf(m_socketPath, address))
        return -1;
    const int fd = localSocket();
    if (fd >= 0 && fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Without a socket the program runs without the single-instance guard rather than not at all.
void SingleInstance::listen(int fd)
{
    sockaddr_un address;
    if (fd < 0 || !addressOf(m_socketPath, address))
        return;
    // This instance holds the lock: a socket file there is one a crashed instance left.
    unlink(address.sun_path);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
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
