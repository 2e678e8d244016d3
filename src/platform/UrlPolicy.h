#pragma once

#include <QUrl>

namespace kolvi {

// Where secrets may travel and which server-given addresses may be opened.
class UrlPolicy {
public:
    // https, or http to a loopback address: the only places tokens and keys are sent.
    static bool mayCarrySecrets(const QUrl& url);
    static bool isLoopback(const QUrl& url);
    // https, or http to a loopback address: the only server-given addresses opened in the browser.
    static bool mayOpenInBrowser(const QUrl& url);
    // One server-given value as a single, percent-encoded path segment; empty when it can't be one.
    static QString pathSegment(const QString& value);
};

} // namespace kolvi
