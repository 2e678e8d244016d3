#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpWire.h"

#include <memory>

class QIODevice;

namespace kolvi {

// The network library's connections, kept and reused for the requests sent through them. Main
// thread.
class HttpConnections {
public:
    virtual ~HttpConnections() = default;

    // Puts request on the wire as it stands (its headers and credentials), with every redirect left
    // for the exchange to judge and nothing cached or stored. body is read from the wire and must
    // live as long as the wire's context.
    virtual std::unique_ptr<HttpWire> send(const HttpRequest& request, QIODevice* body, HttpWire::Events events) = 0;
};

} // namespace kolvi
