/*
 * Answers questions about an exchange straight from the Qt reply, keeping no state of its own
 * beside it.
 */
#pragma once

#include "platform/HttpWire.h"

class QNetworkReply;

namespace kolvi {

// A request on the wire as a reply of Qt's network layer.
class QtHttpWire : public HttpWire {
public:
    QtHttpWire(QNetworkReply* reply, const Events& events);
    ~QtHttpWire() override;
    QtHttpWire(const QtHttpWire&) = delete;
    QtHttpWire& operator=(const QtHttpWire&) = delete;

    QObject* context() override;
    bool isFinished() const override;
    qint64 bytesAvailable() const override;
    int error() const override;
    std::optional<int> status() const override;
    bool isRedirect() const override;
    // -1 when the reply has no Content-Length.
    qint64 announcedSize() const override;
    QByteArray rawHeader(const QByteArray& name) const override;
    QByteArray readAll() override;
    void followRedirect() override;

private:
    // Owned from construction on: the destructor hands it to deleteLater, so two wires must never
    // share one.
    QNetworkReply* m_reply;
};

} // namespace kolvi
