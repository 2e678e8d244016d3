#include "platform/network/QtHttpWire.h"

#include <QNetworkReply>

namespace kolvi {

namespace {

// Keeps Qt's network thread from reading more of the body than this ahead of the request's own
// reading, so a body past its limit is never held in memory, however fast it comes and however
// busy this thread is. Without it the network thread reads on into queued events, and while they
// keep coming the reply doesn't even say data is waiting. Qt hands the size to its network thread
// only for a request that has started, and it starts a request from the event loop: queued after
// the start (hops: the start of a followed redirect is queued one step further).
void limitReadAhead(QNetworkReply* reply, int hops = 1)
{
    constexpr qint64 readAhead = qint64(256) * 1024;
    QMetaObject::invokeMethod(
        reply,
        [reply, hops] {
            if (hops > 1)
                limitReadAhead(reply, hops - 1);
            else
                reply->setReadBufferSize(readAhead);
        },
        Qt::QueuedConnection);
}

} // namespace

// The events are copied into the connections: Qt keeps a handler alive while it runs, even when
// the handler ends the exchange and so destroys this wire.
QtHttpWire::QtHttpWire(QNetworkReply* reply, const Events& events) : m_reply(reply)
{
    QObject::connect(reply, &QIODevice::readyRead, reply, events.progressed);
    QObject::connect(reply, &QNetworkReply::finished, reply, events.progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, events.headersRead);
    QObject::connect(reply, &QNetworkReply::redirected, reply, events.redirected);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, events.connecting);
    limitReadAhead(reply);
}

QtHttpWire::~QtHttpWire()
{
    m_reply->disconnect();
    // Qt's network thread may have failed the reply already, its news still queued (a peer that
    // closed the connection before the body Qt expected); an abort now would fail the reply a
    // second time when the news comes. Destroyed, a reply stops its transfer without a failure.
    m_reply->deleteLater();
}

QObject* QtHttpWire::context()
{
    return m_reply;
}

bool QtHttpWire::isFinished() const
{
    return m_reply->isFinished();
}

qint64 QtHttpWire::bytesAvailable() const
{
    return m_reply->bytesAvailable();
}

int QtHttpWire::error() const
{
    return m_reply->error();
}

std::optional<int> QtHttpWire::status() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

bool QtHttpWire::isRedirect() const
{
    const int code = status().value_or(0);
    const bool redirectStatus = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    return redirectStatus && m_reply->hasRawHeader("Location");
}

qint64 QtHttpWire::announcedSize() const
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

QByteArray QtHttpWire::rawHeader(const QByteArray& name) const
{
    return m_reply->rawHeader(name);
}

QByteArray QtHttpWire::readAll()
{
    return m_reply->readAll();
}

void QtHttpWire::followRedirect()
{
    emit m_reply->redirectAllowed();
    limitReadAhead(m_reply, 2);
}

} // namespace kolvi
