/*
 * Translates a request into Qt's form, sends it through the one access manager kept here and wraps
 * the reply in a wire that reports through the caller's events.
 */
#include "platform/network/QtHttpConnections.h"

#include "platform/network/QtHttpWire.h"

#include <QNetworkReply>

namespace kolvi {

namespace {

QNetworkRequest wireRequest(const HttpRequest& request)
{
    QNetworkRequest wire(request.url);
    for (const auto& [name, value] : request.headers)
        wire.setRawHeader(name, value);
    // Set after the ordinary headers, so a credential replaces a header of the same name.
    for (const auto& [name, value] : request.credentials)
        wire.setRawHeader(name, value);
    // Every redirect is judged by the exchange before it is followed.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Manual both ways: the cookie jar adds nothing to the request and keeps nothing from the
    // reply.
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return wire;
}

} // namespace

std::unique_ptr<HttpWire> QtHttpConnections::send(const HttpRequest& request, QIODevice* body, HttpWire::Events events)
{
    // Qt reads the body while it sends, without taking ownership: it must outlive the transfer.
    QNetworkReply* reply = m_network.sendCustomRequest(wireRequest(request), request.method, body);
    return std::make_unique<QtHttpWire>(reply, events);
}

} // namespace kolvi
