#pragma once

#include "platform/Result.h"

#include <QList>
#include <QString>

#include <optional>

namespace kolvi {

// The proxy's answer to "which services are connected".
struct IntegrationStatusResponse {
    struct ConnectedProvider {
        QString provider;
        std::optional<QString> scopes;
        std::optional<QString> updatedAt;
    };

    QList<ConnectedProvider> connected;

    static Result<IntegrationStatusResponse> decode(const QByteArray& body);
};

} // namespace kolvi
