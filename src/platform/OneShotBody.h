#pragma once

#include <QByteArray>
#include <QIODevice>

namespace kolvi {

// A request body that can be read from the start only until the request has gone out. Qt's HTTP
// layer re-sends a request on its own when the peer closes the connection before answering; it
// rewinds the body first, and a body that refuses to rewind turns that silent second send into
// an error of the request.
class OneShotBody : public QIODevice {
    Q_OBJECT
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override;

    // The request went out: from now on the body is not read again.
    void markSent() { m_sent = true; }
    // A redirect that asks for the body again may rewind it once more.
    void allowOneMoreSend() { m_sent = false; }
    // True when something tried to send the body a second time.
    bool refusedResend() const { return m_refusedResend; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_sent = false;
    bool m_refusedResend = false;
};

} // namespace kolvi
