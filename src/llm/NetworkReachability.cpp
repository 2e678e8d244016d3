/*
 * Keeps one online flag and announces only its changes. The flag starts as online and is updated
 * through setOnline, which the transport calls once the network library has loaded.
 */
#include "llm/NetworkReachability.h"

#include "platform/NetworkLibrary.h"

namespace kolvi {

std::shared_ptr<NetworkReachability> NetworkReachability::system()
{
    // Built on the first call and then shared by every caller.
    static const std::shared_ptr<NetworkReachability> shared = [] {
        auto watcher = std::make_shared<NetworkReachability>();
        watcher->follow(NetworkLibrary::shared());
        return watcher;
    }();
    return shared;
}

void NetworkReachability::follow(NetworkLibrary& library)
{
    // Passing this as the context drops the continuation if the object is destroyed before the
    // load ends.
    QCoro::connect(library.load(), this, [this](NetworkTransport* transport) {
        if (transport)
            transport->followReachability(this, [this](bool online) { setOnline(online); });
    });
}

void NetworkReachability::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    emit onlineChanged();
}

} // namespace kolvi
