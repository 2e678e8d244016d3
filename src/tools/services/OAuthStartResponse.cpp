/*
 * Reads the sign-in address out of the proxy's JSON body, or passes on why it could not.
 */
#include "tools/services/OAuthStartResponse.h"

#include "tools/framework/JsonFields.h"

namespace kolvi {

Result<OAuthStartResponse> OAuthStartResponse::decode(const QByteArray& body)
{
    const Result<QJsonObject> object = JsonFields::object(body);
    if (!object.isSuccess())
        return Result<OAuthStartResponse>::unsuccessful(object);
    JsonFields fields(object.value());
    OAuthStartResponse response{fields.text(QStringLiteral("authUrl"))};
    // A failed read shows up here and not in text(), so response is given out after this check.
    if (!fields.isValid())
        return Result<OAuthStartResponse>::failure(*fields.error());
    return Result<OAuthStartResponse>::success(std::move(response));
}

} // namespace kolvi
