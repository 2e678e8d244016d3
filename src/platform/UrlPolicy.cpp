#include "platform/UrlPolicy.h"

#include <QHostAddress>

namespace kolvi {

bool UrlPolicy::isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool UrlPolicy::mayCarrySecrets(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isLoopback(url));
}

bool UrlPolicy::mayOpenInBrowser(const QUrl& url)
{
    // The same places a token may go: nothing a server names can reach a local file or another program.
    return mayCarrySecrets(url);
}

QString UrlPolicy::pathSegment(const QString& value)
{
    if (value.isEmpty() || value == QStringLiteral(".") || value == QStringLiteral(".."))
        return {};
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace kolvi
