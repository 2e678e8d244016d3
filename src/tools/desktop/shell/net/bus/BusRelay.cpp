#include "tools/desktop/shell/net/bus/BusRelay.h"

#include "platform/LocalSocketAddress.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <vector>

namespace kolvi {

namespace {

// Read at a time; a side is read only once what it sent before has gone on, so this bounds what
// the relay holds of a connection.
constexpr std::size_t chunkBytes = std::size_t(64) * 1024;
// More than any client's authentication, which lines of a few dozen bytes make.
constexpr qsizetype longestAuthentication = qsizetype(16) * 1024;

const QByteArray lineEnd = "\r\n";

FileDescriptor connectTo(const QString& path)
{
    const std::optional<sockaddr_un> address = LocalSocketAddress::of(path);
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!address || !fd.isOpen()
        || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return FileDescriptor();
    return fd;
}

// One client's connection and the relay's own to the filter.
class Link {
public:
    Link(FileDescriptor client, FileDescriptor upstream) : m_client(std::move(client)), m_upstream(std::move(upstream))
    {
    }

    // What to wait for on each side; a side that ended is left out.
    pollfd clientWatch() const
    {
        return watch(m_client, m_clientEnded,
                     m_authenticated ? m_toUpstream.isEmpty() : m_fromClient.size() < longestAuthentication,
                     !m_toClient.isEmpty());
    }
    pollfd upstreamWatch() const
    {
        return watch(m_upstream, m_upstreamEnded, m_toClient.isEmpty(), !m_toUpstream.isEmpty());
    }

    // Moves what the sides are ready for; false once the link is over.
    bool step(short clientEvents, short upstreamEvents)
    {
        const bool moved = (!(clientEvents & POLLOUT) || send(m_client, m_toClient))
            && (!(upstreamEvents & POLLOUT) || send(m_upstream, m_toUpstream))
            && (!(clientEvents & (POLLIN | POLLHUP | POLLERR)) || readClient())
            && (!(upstreamEvents & (POLLIN | POLLHUP | POLLERR)) || readUpstream());
        if (!moved)
            return false;
        handOn();
        // A side that ended gets nothing more: what was for the other still goes to it.
        return !(m_clientEnded && m_toUpstream.isEmpty()) && !(m_upstreamEnded && m_toClient.isEmpty())
            && m_fromClient.size() < longestAuthentication;
    }

private:
    static pollfd watch(const FileDescriptor& fd, bool ended, bool reading, bool writing)
    {
        const short events = short((reading && !ended ? POLLIN : 0) | (writing ? POLLOUT : 0));
        return {ended && !writing ? -1 : fd.get(), events, 0};
    }

    static bool send(const FileDescriptor& fd, QByteArray& pending)
    {
        const ssize_t sent = ::send(fd.get(), pending.constData(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return errno == EAGAIN || errno == EINTR;
        pending.remove(0, sent);
        return true;
    }

    // Reads what a side sent into bytes; false on an error. Descriptors sent with it are dropped.
    static bool read(const FileDescriptor& fd, QByteArray& bytes, bool& ended)
    {
        std::array<char, chunkBytes> buffer{};
        const ssize_t got = ::recv(fd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0)
            return errno == EAGAIN || errno == EINTR;
        ended = got == 0;
        bytes.append(buffer.data(), got);
        return true;
    }

    bool readClient() { return read(m_client, m_authenticated ? m_toUpstream : m_fromClient, m_clientEnded); }

    bool readUpstream()
    {
        const qsizetype before = m_toClient.size();
        if (!read(m_upstream, m_toClient, m_upstreamEnded))
            return false;
        // Each command of the client but BEGIN has a one-line answer.
        if (m_awaitingAnswer && m_toClient.indexOf('\n', before) >= 0)
            m_awaitingAnswer = false;
        return true;
    }

    // The client's next line of authentication goes to the filter once it answered the last.
    void handOn()
    {
        while (!m_authenticated && !m_awaitingAnswer && m_toUpstream.isEmpty()) {
            const qsizetype end = m_fromClient.indexOf(lineEnd);
            if (end < 0)
                return;
            const QByteArray line = m_fromClient.left(end + lineEnd.size());
            m_fromClient.remove(0, line.size());
            // The line before the first is a single zero byte, for the credentials.
            const QByteArray command = line.chopped(lineEnd.size()).mid(line.startsWith('\0') ? 1 : 0);
            if (command == "NEGOTIATE_UNIX_FD") {
                m_toClient += "ERROR\r\n";
            } else if (command == "BEGIN") {
                // What follows BEGIN is the client's first message: the filter reads that together.
                m_toUpstream = line + std::exchange(m_fromClient, {});
                m_authenticated = true;
            } else {
                m_toUpstream = line;
                m_awaitingAnswer = true;
            }
        }
    }

    FileDescriptor m_client;
    FileDescriptor m_upstream;
    // Until BEGIN: what the client sent that has not gone on.
    QByteArray m_fromClient;
    QByteArray m_toUpstream;
    QByteArray m_toClient;
    bool m_authenticated = false;
    bool m_awaitingAnswer = false;
    bool m_clientEnded = false;
    bool m_upstreamEnded = false;
};

} // namespace

BusRelay::BusRelay() = default;

BusRelay::~BusRelay()
{
    if (!m_thread.joinable())
        return;
    ::eventfd_write(m_stop.get(), 1);
    m_thread.join();
}

std::optional<QString> BusRelay::start(const QString& socket, const QString& upstream)
{
    const std::optional<sockaddr_un> address = LocalSocketAddress::of(socket);
    if (!address)
        return QStringLiteral("the bus relay's socket path is too long: ") + socket;
    m_listening = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    m_stop = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
    if (!m_listening.isOpen() || !m_stop.isOpen()
        || ::bind(m_listening.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
        || ::listen(m_listening.get(), SOMAXCONN) != 0)
        return QStringLiteral("the bus relay could not listen at %1: %2")
            .arg(socket, QString::fromLocal8Bit(std::strerror(errno)));
    m_upstream = upstream;
    m_running = true;
    m_thread = std::thread(&BusRelay::run, this);
    return std::nullopt;
}

void BusRelay::run()
{
    std::vector<std::unique_ptr<Link>> links;
    std::vector<pollfd> watched;
    for (;;) {
        watched.clear();
        watched.push_back({m_stop.get(), POLLIN, 0});
        watched.push_back({links.size() < mostConnections ? m_listening.get() : -1, POLLIN, 0});
        for (const std::unique_ptr<Link>& link : links) {
            watched.push_back(link->clientWatch());
            watched.push_back(link->upstreamWatch());
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents != 0)
            break;
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (!links[i]->step(watched[2 + 2 * i].revents, watched[3 + 2 * i].revents))
                links[i].reset();
        }
        std::erase(links, nullptr);
        if ((watched[1].revents & POLLIN) != 0) {
            FileDescriptor client(::accept4(m_listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            FileDescriptor upstream = client.isOpen() ? connectTo(m_upstream) : FileDescriptor();
            if (upstream.isOpen())
                links.push_back(std::make_unique<Link>(std::move(client), std::move(upstream)));
        }
    }
    m_running = false;
}

} // namespace kolvi
