#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>

namespace kolvi {

// One request for HttpClient: what goes on the wire and the limits it is read under.
struct HttpRequest {
    // Where a redirect to another origin may lead.
    enum class Redirects {
        sameOrigin, // a redirect to another origin fails the request
        anywhereWithoutCredentials, // followed to any https (or loopback) address, for requests that carry no
                                    // credential
    };

    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Secret headers (tokens, keys, passwords): sent only over https or to this computer, and never
    // to another origin than url's.
    QList<QPair<QByteArray, QByteArray>> credentials;
    QByteArray body;

    // The whole exchange, from sending to the last byte read, on the client's clock.
    std::chrono::milliseconds deadline{60'000};
    // A successful reply's body past this size fails the request.
    qsizetype bodyLimit = qsizetype(1024) * 1024;
    // Only this much of an unsuccessful reply's body is read.
    qsizetype errorBodyLimit = qsizetype(64) * 1024;
    Redirects redirects = Redirects::sameOrigin;
    // An unsuccessful answer goes to HttpClient's failed-answer hook; off for a request whose
    // answer nobody reads.
    bool reportsFailedAnswer = true;

    HttpRequest() = default;
    HttpRequest(QByteArray method, QUrl url) : method(std::move(method)), url(std::move(url)) { }

    void setHeader(const QByteArray& name, const QByteArray& value);
    void setCredential(const QByteArray& name, const QByteArray& value);
    bool hasRawHeader(const QByteArray& name) const;
    // A header or credential by name (case-insensitive); empty when absent.
    QByteArray rawHeader(const QByteArray& name) const;
    bool carriesCredentials() const { return !credentials.isEmpty(); }
};

} // namespace kolvi
