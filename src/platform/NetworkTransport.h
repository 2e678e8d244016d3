#pragma once

#include "platform/HttpConnections.h"

#include <functional>
#include <memory>

class QObject;

namespace kolvi {

// What the network library does for the program: HTTP on its connections, and the system's view of
// the network. It lives in a library of its own, opened when first needed (NetworkLibrary), so that
// the network layer and the proxy and Kerberos clients it brings cost nothing at start.
class NetworkTransport {
public:
    virtual ~NetworkTransport() = default;

    // A new set of connections. Main thread.
    virtual std::shared_ptr<HttpConnections> makeConnections() = 0;
    // Calls onChange with whether the computer has a network, now and whenever that changes, on the
    // main thread until context is gone; never when the system can't tell. Main thread.
    virtual void followReachability(QObject* context, std::function<void(bool online)> onChange) = 0;
};

} // namespace kolvi
