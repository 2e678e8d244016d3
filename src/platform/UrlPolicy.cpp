#include "platform/UrlPolicy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace kolvi {

namespace {

bool isLoopbackIp4(in_addr address)
{
    return (ntohl(address.s_addr) >> 24) == 127;
}

// An address of 127.0.0.0/8 in any form the network library reads, ::1, or 127.0.0.0/8 mapped to
// IPv6.
bool isLoopbackAddress(const QString& host)
{
    const QByteArray text = host.toLatin1();
    in_addr ip4{};
    if (inet_aton(text.constData(), &ip4) != 0)
        return isLoopbackIp4(ip4);
    // A zone names the interface of a link-local address: it changes nothing of the address.
    const qsizetype zone = text.indexOf('%');
    in6_addr ip6{};
    if (inet_pton(AF_INET6, (zone < 0 ? text : text.first(zone)).constData(), &ip6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&ip6))
        return true;
    if (!IN6_IS_ADDR_V4MAPPED(&ip6))
        return false;
    std::memcpy(&ip4.s_addr, ip6.s6_addr + 12, sizeof ip4.s_addr);
    return isLoopbackIp4(ip4);
}

} // namespace

bool UrlPolicy::isLoopback(const QUrl& url)
{
    const QString host = url.host();
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || isLoopbackAddress(host);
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
