/*
 * Turns the proxy's JSON body into the list of connected providers, or into the first error met on
 * the way. Reading is all or nothing: the outer object, then the array, then its entries, with a
 * check after each stage.
 */
#include "tools/services/IntegrationStatusResponse.h"

#include "tools/framework/JsonFields.h"

namespace kolvi {

Result<IntegrationStatusResponse> IntegrationStatusResponse::decode(const QByteArray& body)
{
    const Result<QJsonObject> object = JsonFields::object(body);
    if (!object.isSuccess())
        return Result<IntegrationStatusResponse>::unsuccessful(object);
    JsonFields fields(object.value());
    const QJsonArray connected = fields.array(QStringLiteral("connected"));
    // JsonFields keeps a read error instead of returning it, so validity is checked before the
    // array is used.
    if (!fields.isValid())
        return Result<IntegrationStatusResponse>::failure(*fields.error());

    IntegrationStatusResponse response;
    for (const QJsonValue& value : connected) {
        const Result<QJsonObject> element = JsonFields::element(value, QStringLiteral("connected"));
        if (!element.isSuccess())
            return Result<IntegrationStatusResponse>::unsuccessful(element);
        JsonFields entry(element.value());
        ConnectedProvider provider{entry.text(QStringLiteral("provider")), entry.optionalText(QStringLiteral("scopes")),
                                   entry.optionalText(QStringLiteral("updated_at"))};
        // One bad entry fails the whole answer, so a caller is not handed a shortened list as if
        // complete.
        if (!entry.isValid())
            return Result<IntegrationStatusResponse>::failure(*entry.error());
        response.connected.append(std::move(provider));
    }
    return Result<IntegrationStatusResponse>::success(std::move(response));
}

} // namespace kolvi
