/*
 * Joins the deployment's base address with a route and builds the POST requests sent there.
 * routeAddress makes the plain text; routeURL parses that text and accepts it only as an http or
 * https address with a host. post is static and takes the finished URL, so it needs no base
 * address.
 */
#include "core/ProxyEndpoint.h"

#include "platform/AppConfig.h"

#include <QJsonDocument>

namespace kolvi {

ProxyEndpoint::ProxyEndpoint(std::optional<QString> baseURL) : m_baseURL(std::move(baseURL))
{
}

ProxyEndpoint ProxyEndpoint::configured()
{
    return ProxyEndpoint(AppConfig::value(AppConfig::ProxyBaseURL));
}

std::optional<QString> ProxyEndpoint::routeAddress(const QString& route) const
{
    if (!m_baseURL)
        return std::nullopt;
    QString base = *m_baseURL;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + route;
}

std::optional<QUrl> ProxyEndpoint::routeURL(const QString& route) const
{
    const std::optional<QString> address = routeAddress(route);
    if (!address)
        return std::nullopt;
    const QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A base without a scheme, such as "proxy.example", parses as a relative path, so the host
    // check matters too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return url;
}

HttpRequest ProxyEndpoint::post(const QUrl& url, const std::optional<QJsonObject>& body,
                                const std::optional<QString>& token, std::chrono::milliseconds deadline)
{
    HttpRequest request("POST", url);
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    if (token)
        request.setCredential("Authorization", "Bearer " + token->toUtf8());
    request.deadline = deadline;
    return request;
}

} // namespace kolvi
