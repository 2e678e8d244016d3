#pragma once

#include "platform/Result.h"

#include <QString>

namespace kolvi {

// The proxy's answer to "start connecting a service": where the user signs in.
struct OAuthStartResponse {
    QString authUrl;

    static Result<OAuthStartResponse> decode(const QByteArray& body);
};

} // namespace kolvi
