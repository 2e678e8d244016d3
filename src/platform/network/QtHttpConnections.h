#pragma once

#include "platform/HttpConnections.h"

#include <QNetworkAccessManager>

namespace kolvi {

// Connections of Qt's network layer.
class QtHttpConnections : public HttpConnections {
public:
    std::unique_ptr<HttpWire> send(const HttpRequest& request, QIODevice* body, HttpWire::Events events) override;

private:
    QNetworkAccessManager m_network;
};

} // namespace kolvi
