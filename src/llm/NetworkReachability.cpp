#include "llm/NetworkReachability.h"

#include <QNetworkInformation>

namespace kolvi {

namespace {
bool reachable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}
} // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::system()
{
    static const std::shared_ptr<NetworkReachability> shared = [] {
        auto watcher = std::make_shared<NetworkReachability>();
        if (!QNetworkInformation::loadDefaultBackend())
            return watcher;
        QNetworkInformation* information = QNetworkInformation::instance();
        if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
            return watcher;
        watcher->setOnline(reachable(information->reachability()));
        QObject::connect(
            information, &QNetworkInformation::reachabilityChanged, watcher.get(),
            [watcher = watcher.get()](QNetworkInformation::Reachability now) { watcher->setOnline(reachable(now)); });
        return watcher;
    }();
    return shared;
}

void NetworkReachability::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    emit onlineChanged();
}

} // namespace kolvi
