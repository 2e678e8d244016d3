#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace kolvi {

// The answer of a service: its HTTP status and the body read (for a streamed success, the body
// went to the stream's handler instead).
struct HttpResponse {
    int status = 0;
    QByteArray body;
    // An unsuccessful reply's body was longer than the request's errorBodyLimit: body is its beginning.
    bool bodyCut = false;
    // The answer's Retry-After header as it came; empty when it gave none.
    QByteArray retryAfter;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    // When the service asks to be asked again (Retry-After as seconds from now or as an HTTP date);
    // none when it didn't say, or said it in a form that isn't HTTP's.
    std::optional<QDateTime> retryAt(const QDateTime& now) const;
};

} // namespace kolvi
