#pragma once

#include "tools/desktop/posix/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

namespace kolvi {

// Between the commands under the net and the bus filter. Debian 12's filter (xdg-dbus-proxy 0.1.4)
// drops a client whose BEGIN it reads together with the line before it, and sd-bus (systemctl,
// busctl) writes its whole authentication at once. The relay hands the filter a client's
// authentication one line at a time, each once the filter answered the one before, then passes the
// bytes through as they come, both ways; the filter judges every message as before. It passes no
// descriptors: a client that asks for them is answered as by a bus that has none, and any sent
// anyway are dropped.
//
// Its I/O runs on a thread of its own. It serves mostConnections at once, so the commands can't use
// up the program's descriptors; a connection beyond waits until one ends.
class BusRelay {
public:
    static constexpr std::size_t mostConnections = 64;

    BusRelay();
    ~BusRelay();
    BusRelay(const BusRelay&) = delete;
    BusRelay& operator=(const BusRelay&) = delete;

    // Listens at socket and relays each connection to the socket at upstream; the cause when it can't.
    std::optional<QString> start(const QString& socket, const QString& upstream);
    bool isRunning() const { return m_running; }

private:
    void run();

    FileDescriptor m_listening;
    FileDescriptor m_stop;
    QString m_upstream;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
};

} // namespace kolvi
