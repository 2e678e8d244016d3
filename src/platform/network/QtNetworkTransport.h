#pragma once

#include "platform/NetworkTransport.h"

namespace kolvi {

// The network through Qt's network layer.
class QtNetworkTransport : public NetworkTransport {
public:
    std::shared_ptr<HttpConnections> makeConnections() override;
    void followReachability(QObject* context, std::function<void(bool online)> onChange) override;
};

} // namespace kolvi
