#pragma once

#include <QByteArray>

namespace kolvi {

// The answer of a service: its HTTP status and the body read (for a streamed success, the body
// went to the stream's handler instead).
struct HttpResponse {
    int status = 0;
    QByteArray body;
    // An unsuccessful reply's body was longer than the request's errorBodyLimit: body is its beginning.
    bool bodyCut = false;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

} // namespace kolvi
