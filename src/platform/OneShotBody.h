#pragma once

#include <QByteArray>
#include <QIODevice>

namespace kolvi {

// A request body that is read from the start once. Qt's HTTP layer re-sends a request on its own
// when the peer closes the connection before answering, and rewinds the body first; this body
// refuses the rewind, which turns that silent second send into an error of the request. Every
// request carries one, even an empty one, since a request without a body has nothing Qt would
// rewind and would go out again unasked.
class OneShotBody : public QIODevice {
    Q_OBJECT
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override;

    // A redirect the caller allowed is a new request: the body may be read from the start once more.
    void allowOneMoreSend() { m_mayRewind = true; }
    // True when something tried to send the body a second time.
    bool refusedResend() const { return m_refusedResend; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_mayRewind = false;
    bool m_refusedResend = false;
};

} // namespace kolvi
