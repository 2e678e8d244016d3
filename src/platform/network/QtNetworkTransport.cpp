/*
 * Supplies HTTP connections and online state from Qt, and exports one C entry point through which
 * a loader gets the process's single transport.
 */
#include "platform/network/QtNetworkTransport.h"

#include "platform/network/QtHttpConnections.h"

#include <QNetworkInformation>

namespace kolvi {

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
    // Unknown, Local and Site count as online too; just a definite Disconnected is offline.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

std::shared_ptr<HttpConnections> QtNetworkTransport::makeConnections()
{
    return std::make_shared<QtHttpConnections>();
}

void QtNetworkTransport::followReachability(QObject* context, std::function<void(bool online)> onChange)
{
    // Without a backend that knows reachability, onChange is never called, not even once.
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return;
    // The current state is told before this returns; later changes come until context is
    // destroyed.
    onChange(reachable(information->reachability()));
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, context,
                     [onChange](QNetworkInformation::Reachability now) { onChange(reachable(now)); });
}

} // namespace kolvi

extern "C" __attribute__((visibility("default"))) void* kolviNetworkTransport()
{
    static kolvi::QtNetworkTransport transport;
    // A void pointer loses its type, so it must hold the base's address for the receiver to cast
    // back.
    return static_cast<kolvi::NetworkTransport*>(&transport);
}
